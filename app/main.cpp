// The player executable: vorn-player [GAME_FOLDER] [Test_Of_Main].
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "app/game_modules.h"
#include "app/program.h"
#include "app/seam_check.h"
#include "platform/text/text.h"

namespace {

const char kUsage[] =
    "usage: vorn-player [GAME_FOLDER] [Test_Of_Main]\n"
    "Plays the game in GAME_FOLDER (the folder that holds \"Game.dat\"; the current\n"
    "folder when none is given). Test_Of_Main starts a test play. Game.ini, saves\n"
    "and screenshots are written to the game folder. Exit status: 0 after a normal\n"
    "end (also when the game reported damaged data and played on), 1 when the game\n"
    "could not start or a file it needs ended it, 2 for a usage error.\n";

// The reason may quote an argument: shown without a byte that steers the terminal.
int Usage(const std::string& why) {
    std::fprintf(stderr, "vorn-player: %s\n%s", vorn::text::PrintableUtf8Line(why).c_str(), kUsage);
    return 2;
}

// A termination signal reaches the game as the window's close, so that the
// shutdown runs. The handler only writes to a pipe (whichever thread the
// signal lands on); one thread reads it and asks the window to close. SDL
// keeps its own handlers out (it would turn the signal into an event the
// window does not act on).
int signalPipe[2] = {-1, -1};

void OnTerminationSignal(int signal) {
    const unsigned char byte = static_cast<unsigned char>(signal);
    const ssize_t written = write(signalPipe[1], &byte, 1);
    (void)written;
}

void RouteTerminationToWindowClose() {
    setenv("SDL_NO_SIGNAL_HANDLERS", "1", 1);
    if (pipe2(signalPipe, O_CLOEXEC) != 0) return;
    std::thread([] {
        unsigned char byte = 0;
        while (read(signalPipe[0], &byte, 1) == 1) vorn::app::RequestWindowClose();
    }).detach();
    struct sigaction action {};
    action.sa_handler = &OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

// What the player says on standard error (a box's echo, a file that did not
// load) is said for whoever reads it: once the reader of a pipe there has
// gone (a pager quit, a launcher's log closed), a write fails and is dropped,
// and the game plays on to its normal end, which writes "Game.ini".
void OutliveAClosedStandardError() {
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPIPE, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    OutliveAClosedStandardError();
    vorn::app::ProgramArguments args;
    bool haveFolder = false, haveLine = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg.size() > 1 && arg[0] == '-') return Usage("unknown option " + arg);
        if (arg == "Test_Of_Main" && !haveLine) {
            args.commandLine = arg;
            haveLine = true;
            continue;
        }
        if (haveFolder) return Usage("give one game folder");
        args.gameFolder = arg;
        haveFolder = true;
    }
    RouteTerminationToWindowClose();
    vorn::app::InstallGameModules();
    if (vorn::app::RefuseEmptySeams(stderr)) return 1;
    return vorn::app::RunProgram(args);
}
