/*
 * Draws one message off a game's data and saves the screen as a picture, then checks which
 * characters could not be shown. Run sets up in a fixed order: current folder, error sink and map,
 * Game.dat, archives and databases, media library, then fonts. It draws the box through a
 * CheckingMedia, whose list of drawn strings CheckGlyphs tests against the fonts, while
 * Unencodable examines the original UTF-8 text. Global state is changed on the way, and the sink
 * and map are put back on every return after they are replaced.
 */
#include "tools/textshot/textshot.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <utility>

#include "tools/textshot/checking_media.h"

#include "game/core/error_box.h"
#include "game/core/game_services.h"
#include "game/core/run_values.h"
#include "game/data/database_files.h"
#include "game/data/game_basic_data.h"
#include "game/map/map_services.h"
#include "game/presentation/coded_text.h"
#include "game/presentation/escape_text.h"
#include "game/presentation/font_set.h"
#include "game/presentation/text_box.h"
#include "game/scenario/scenario_line.h"
#include "media/media.h"
#include "platform/font/font.h"
#include "platform/fs/fs.h"
#include "platform/text/text.h"
#include "tools/cli/cli.h"

namespace vorn::textshot {
namespace {

// A key wait or pause stops a walk; each further walk passes one more.
constexpr int kMaxWalks = 256;

// Returns false whatever happens, so a caller can report and leave in one statement; error may be
// null.
bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

// Every drawn character that its font has no glyph for; the shadow draws
// each string twice, so each (character, face) is looked at once.
void CheckGlyphs(const std::vector<CheckingMedia::Drawn>& drawn, Result& result) {
    // Size is not part of the key: a character met again in the same face at another size is not
    // tested again.
    std::set<std::pair<std::string, std::string>> seen;
    for (const CheckingMedia::Drawn& d : drawn) {
        for (size_t i = 0; i < d.text.size();) {
            const size_t next = SjisNext(d.text, i);
            const std::string ch = d.text.substr(i, next - i);
            i = next;
            if (!seen.insert({ch, d.face}).second) continue;
            // Counts distinct pairs of character and face, blanks included: "A" drawn in two faces
            // counts as 2.
            ++result.characters;
            if (ch == " " || ch == "\t") continue;
            uint16_t code = uint8_t(ch[0]);
            // The lead byte goes on top: bytes 82 and A0 make code 0x82A0.
            if (ch.size() == 2) code = uint16_t(code << 8 | uint8_t(ch[1]));
            font::FaceRequest request;
            request.name = d.face;
            request.height = d.size;
            std::unique_ptr<font::Face> face = font::Current().Open(request);
            font::GlyphImage glyph;
            // A face that cannot be opened counts as lacking the glyph.
            if (!face || face->Glyph(code, font::GlyphFormat::kMono, &glyph) != font::GlyphResult::kOk) {
                char name[64];
                std::snprintf(name, sizeof name, "\"%s\" (Shift-JIS %X)", text::PrintableUtf8(ch).c_str(), code);
                result.missingGlyphs.push_back(name);
                result.missingGlyphFaces.push_back(text::PrintableUtf8(d.face));
            }
        }
    }
}

}  // namespace

// Converts the whole text first and returns at once if that works; only a failure leads to the
// walk, character by character, that finds the culprits.
std::vector<std::string> Unencodable(const std::string& utf8) {
    std::vector<std::string> found;
    bool ok = true;
    text::Utf8ToCp932(utf8, &ok);
    if (ok) return found;
    std::set<std::string> seen;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = uint8_t(utf8[i]);
        const bool valid = text::Utf8CharAt(utf8, i) > 0;
        // A byte that starts no valid character is stepped over alone, so the loop moves on even
        // through broken text.
        const size_t n = std::max<size_t>(text::Utf8CharAt(utf8, i), 1);
        const std::string ch = utf8.substr(i, n);
        i += n;
        // ok is false when the loop starts, so this relies on the conversion setting it both ways.
        // For an invalid byte it is stale, and the test below does not read it.
        if (valid) text::Utf8ToCp932(ch, &ok);
        if ((valid && ok) || !seen.insert(ch).second) continue;
        char name[48];
        if (!valid) {
            std::snprintf(name, sizeof name, "byte 0x%02X (no UTF-8)", c);
        } else {
            // Rebuilds the code point from the lead byte's low bits and six bits from each further
            // byte: E2 98 83 gives 2, then 0x98, then 0x2603.
            uint32_t code = n == 1 ? c : c & (0xFF >> (n + 1));
            for (size_t k = 1; k < n; ++k) code = code << 6 | (uint8_t(ch[k]) & 0x3F);
            std::snprintf(name, sizeof name, "\"%s\" (U+%04X)", ch.c_str(), unsigned(code));
        }
        found.push_back(text::PrintableUtf8Line(name));
    }
    return found;
}

bool Run(const Options& options, Result* result, std::string* error) {
    const std::string folder = fs::DiskToCp932(options.gameFolder);
    if (!fs::IsDirectory(folder)) return Fail(error, cli::Shown(options.gameFolder) + ": no such folder");
    // Made absolute before the game folder becomes the current one.
    std::string output = fs::DiskToCp932(options.output);
    if (output.empty() || output[0] != '/') output = fs::CurrentDirectory() + "\\" + output;
    if (!fs::ChangeDirectory(folder)) return Fail(error, cli::Shown(options.gameFolder) + ": cannot enter the folder");
    // Mistakes in the text or the data go to standard error, not a window,
    // each line as the player's echo of the box shows it.
    std::string reports;
    // The sink holds a reference to reports, so it must be replaced before reports goes out of
    // scope.
    ErrorBoxSink previous = SetErrorBoxSink([&](const std::string& a, const std::string& b, const std::string& c) {
        for (const std::string* line : {&a, &b, &c})
            if (!line->empty()) reports += text::PrintableUtf8(*line) + "\n";
    });
    // The text reads system variables, the map's among them: the player's
    // map, with none loaded.
    std::unique_ptr<MapServices> previousMap =
        std::exchange(Services().map, std::make_unique<CurrentMapServices>());
    // Runs on each return from here on. Being declared after reports, it is destroyed first, which
    // takes the sink away while the string still lives.
    struct Restore {
        ErrorBoxSink sink;
        std::unique_ptr<MapServices> map;
        ~Restore() {
            SetErrorBoxSink(std::move(sink));
            Services().map = std::move(map);
        }
    } restore{std::move(previous), std::move(previousMap)};

    if (!LoadGameDat("Game.dat")) return Fail(error, "\"Game.dat\" could not be read\n" + reports);
    // Needs Game.dat loaded. A tile size of 16 gives a scale of 2, any other size 1.
    TileSize = BasicData().Setting(kSettingTileSize);
    DisplayScale = TileSize == 16 ? 2 : 1;
    ProgramFolder = fs::CurrentDirectory();
    if (!ProgramFolder.empty() && ProgramFolder.back() != '\\') ProgramFolder += '\\';
    DataFolderPath = ProgramFolder + "Data\\";
    SetUseArchiveFlag(1);
    SetArchiveExtension("vorn");
    // The key comes from Game.dat, so the archive settings can only be completed after that load;
    // they are in place before the databases are read.
    SetArchiveKeyString(BasicData().String(kStringArchiveKey).c_str());
    if (!LoadGameDatabases()) return Fail(error, "the databases could not be read\n" + reports);

    InstallMediaHooks();
    SetAlwaysRunFlag(1);
    ChangeWindowMode(1);
    SetUseDirectDrawFlag(0);
    SetScreenMode(640, 480, 32);
    if (LibraryInit() != 0) return Fail(error, "the media library did not start (is there a display?)");
    SetTransColor(254, 0, 254);
    SetDrawScreen(-2);
    auto checking = std::make_unique<CheckingMedia>(MakeLibraryPresentationMedia());
    // Ownership moves away on the next line; this reference stays good until the previous media is
    // put back near the end.
    CheckingMedia& media = *checking;
    std::unique_ptr<PresentationMedia> previousMedia = SetPresentationMedia(std::move(checking));
    // Comes after the checking media is installed, because a font made earlier would have no
    // recorded face.
    MessageFonts().SetupMessageFonts();
    MessageFonts().LoadIconList();

    TextBox box(options.x, options.y);
    box.pendingText =
        ExpandMessageText(TypedLineBreaks(text::Utf8ToCp932(options.text)), 0, 0, 0, false, false, {}, {}, true);
    if (box.pendingText.empty()) box.pendingText = " ";
    box.showAll = true;
    int width = 0, height = 0;
    box.MeasureText(width, height);
    // Past every key wait and pause: each walk redraws from the start.
    for (int walk = 0; walk < kMaxWalks; ++walk) {
        // Wipes the earlier walk, so that the redrawn text does not pile up on itself.
        ClearDrawScreen();
        box.RenderTextBox(true, 1.0, 1.0);
        // Done only when the index has reached the end and neither a key wait nor a pause is
        // pending.
        if (box.walkIndex >= int(box.text.size()) && !box.keyWait && box.shortPauseFrames <= 0) break;
        // Clearing both lets the next walk pass this stop: a text with two key waits takes three
        // walks. If the limit runs out, the picture is taken as it then stands.
        box.keyWait = false;
        box.shortPauseFrames = 0;
    }
    // Kept rather than acted on at once, so that a failed save still goes through the shutdown
    // below.
    const bool saved = SaveDrawScreenToFile(0, 0, 640, 480, output.c_str(), 0) == 0;
    Result found;
    found.unencodable = Unencodable(options.text);
    CheckGlyphs(media.drawn, found);
    // Names and charsets are copied out before the font set is emptied.
    for (const std::string& name : MessageFonts().fontNames) found.fontNames.push_back(text::Cp932ToUtf8(name));
    found.charsets.assign(MessageFonts().charsets.begin(), MessageFonts().charsets.end());
    if (result) *result = found;
    // Taken down in reverse order: fonts, then media, then the library.
    MessageFonts() = FontSet();
    SetPresentationMedia(std::move(previousMedia));
    LibraryEnd();
    if (!saved) return Fail(error, cli::Shown(options.output) + ": the picture could not be written");
    if (!reports.empty() && error) *error = reports;
    return true;
}

}  // namespace vorn::textshot
