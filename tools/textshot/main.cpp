/*
 * Command line front of textshot: checks the three arguments and the game folder, calls
 * textshot::Run once and prints what it found to standard error. The exit status is stricter than
 * Run's own answer, since a picture can be written and still lack characters.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "tools/cli/cli.h"
#include "tools/textshot/textshot.h"

namespace {

const char kUsage[] =
    "usage: textshot GAME_FOLDER TEXT OUT.png\n"
    "Draws TEXT (a message with its escape codes, \\c[n], \\f[n], \\r[base,ruby], \\i[n], <C> ...;\n"
    "\\n breaks the line) with the fonts, text colours and message icons of the game in\n"
    "GAME_FOLDER, fully revealed, into OUT.png (640 x 480). Needs a display (DISPLAY).\n";

}  // namespace

int main(int argc, char** argv) {
    using namespace vorn;
    int status = cli::kOk;
    // The text may start with a dash: options stand before the game folder.
    const auto read = cli::ReadArguments(argc, argv, "textshot", kUsage, {}, &status, true);
    // With no arguments to work on, status already holds the exit code.
    if (!read) return status;
    const std::vector<std::string>& args = read->positional;
    if (args.size() != 3)
        return cli::UsageError("textshot", "give a game folder, a text and the PNG file to write", kUsage);
    textshot::Options options;
    options.gameFolder = args[0];
    options.text = args[1];
    options.output = args[2];
    if (std::string why = cli::CannotRead(options.gameFolder, cli::Input::kFolder); !why.empty()) {
        std::fprintf(stderr, "textshot: %s\n", why.c_str());
        return cli::kFailed;
    }
    std::string error;
    textshot::Result result;
    if (!textshot::Run(options, &result, &error)) {
        std::fprintf(stderr, "textshot: %s\n", error.c_str());
        return cli::kFailed;
    }
    // Run can succeed and still fill error, with the messages gathered along the way; they do not
    // change the exit status.
    if (!error.empty()) std::fprintf(stderr, "textshot: notices while expanding:\n%s", error.c_str());
    // The picture stands; what it could not show is failed work all the same.
    for (const std::string& ch : result.unencodable)
        std::fprintf(stderr, "textshot: %s: no Shift-JIS code, drawn as \"?\"\n", ch.c_str());
    // The two lists run in parallel: CheckGlyphs adds to both at once, so one index serves for the
    // character and its face.
    for (size_t i = 0; i < result.missingGlyphs.size(); ++i)
        std::fprintf(stderr, "textshot: %s: no glyph in the font \"%s\"\n", result.missingGlyphs[i].c_str(),
                     result.missingGlyphFaces[i].c_str());
    return result.unencodable.empty() && result.missingGlyphs.empty() ? cli::kOk : cli::kFailed;
}
