// The player executable. The program entry (start-up, the frame loop and the
// scenes) is not built yet, so this says so instead of pretending to play.
#include <cstdio>

int main(int argc, char** argv) {
    const char* game = argc > 1 ? argv[1] : "(no game folder given)";
    std::fprintf(stderr,
                 "vorn-player: cannot play %s yet: the program entry, frame loop and scenes "
                 "are not built in this version.\n",
                 game);
    return 1;
}
