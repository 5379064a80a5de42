// mkgame SOURCE_FOLDER OUTPUT_FOLDER [--pack]: writes a complete game folder
// from readable sources (see demo/README.md).
#include <cstdio>
#include <string>

#include "tools/mkgame/mkgame.h"

int main(int argc, char** argv) {
    std::string source, output;
    vorn::mkgame::MakeOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--pack")
            options.pack = true;
        else if (!arg.empty() && arg[0] != '-' && source.empty())
            source = arg;
        else if (!arg.empty() && arg[0] != '-' && output.empty())
            output = arg;
        else
            source.clear(), output.clear(), i = argc;
    }
    if (source.empty() || output.empty()) {
        std::fprintf(stderr, "usage: mkgame SOURCE_FOLDER OUTPUT_FOLDER [--pack]\n");
        return 2;
    }
    std::string error;
    if (!vorn::mkgame::MakeGame(source, output, options, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}
