// snddump IN OUT.wav: decodes a sound file as the library does.
#include <cstdio>
#include <iostream>

#include "tools/snddump/snddump.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr,
                     "usage: snddump IN OUT.wav\n"
                     "Decodes IN (WAVE of any format the player takes, MP3 or Ogg Vorbis; from an\n"
                     "archive too) and writes it as 16-bit PCM WAVE.\n");
        return 64;
    }
    return vorn::snddump::DumpSound(argv[1], argv[2], std::cout);
}
