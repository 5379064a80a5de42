// Each tool and the player on a missing input, an empty one, --help, an
// unknown option and a good input: the exit status (0 done, 1 the work
// failed, 2 a usage error) and a message that names the actual cause.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/xvfb.h"
#include "tests/tools/cli/command_line.h"

namespace vorn {
namespace {

using namespace tool_runs;

// Runs the command-line programs through tables of rows and compares exit statuses and messages.
// Check hands a row to RunCase, which replaces a leading "@" with the scratch folder, runs the
// command through the shell and returns its status and both streams; the row's text then has to
// occur somewhere on the stream it names. The tests share the folder that SetUpTestSuite fills
// once, so rows may overwrite their own output files but must leave the inputs alone. A row that
// misses does not stop the later ones, since Check uses EXPECT.
const char kNoFile[] = "No such file or directory";

// The format comes from the file's name unless --format gives it. That is why "empty/file" ends in
// status 2, a usage error, although it is empty as well, while "--format game" on the nameless
// "nowhere" gets as far as opening it and ends in status 1.
TEST_F(CommandLine, Datdump) {
    // The expected texts hold the tail of a path, because the scratch folder in front of it is not
    // written in the table. std::string(kNoFile) is needed where a literal stands before it: two
    // character arrays cannot be joined with +. A status 2 row must also print "usage:" on
    // standard error, and a --help row must leave standard error empty; Check adds both.
    Check({
        {VORN_DATDUMP, {"@/nowhere/Game.dat"}, 1, Stream::kErr, "nowhere/Game.dat: " + std::string(kNoFile)},
        {VORN_DATDUMP, {"@/empty/Game.dat"}, 1, Stream::kErr, "Game.dat: damaged: the file is empty"},
        {VORN_DATDUMP, {"@/cut/Game.dat"}, 1, Stream::kErr, "cut/Game.dat: damaged: a count, length, offset"},
        {VORN_DATDUMP, {"@/empty/folder"}, 1, Stream::kErr, "folder: a folder, not a file"},
        {VORN_DATDUMP, {"--help"}, 0, Stream::kOut, "usage: datdump"},
        {VORN_DATDUMP, {"--bogus", "@/plain/Game.dat"}, 2, Stream::kErr, "unknown option --bogus"},
        {VORN_DATDUMP, {"--format", "bogus", "@/plain/Game.dat"}, 2, Stream::kErr,
         "unknown format \"bogus\"; the formats are game, database, map, tileset, commonevent"},
        {VORN_DATDUMP, {"--format", "game", "@/nowhere"}, 1, Stream::kErr, kNoFile},
        {VORN_DATDUMP, {"@/empty/file"}, 2, Stream::kErr, "name one with --format"},
        {VORN_DATDUMP, {"@/plain/Game.dat"}, 0, Stream::kOut, "archive key: \"VornDemoKey\""},
        {VORN_DATDUMP, {"@/plain/Data/MapData/Village.map"}, 0, Stream::kOut, "check byte"},
    });
}

// Keeps two failures apart: "Game.dat" is a whole file of another kind, so no picture format is
// recognised, while "cut/Title.png" is the first half of a real PNG, so its signature is still
// there and the message is about decoding.
TEST_F(CommandLine, Imgdump) {
    // The row that writes to "nowhere/out.png" gives a good picture, so its failure can only come
    // from the output, whose folder does not exist.
    Check({
        {VORN_IMGDUMP, {"@/nowhere.png"}, 1, Stream::kErr, "nowhere.png: " + std::string(kNoFile)},
        // The reasons the player gives for the same files.
        {VORN_IMGDUMP, {"@/empty/empty.png"}, 1, Stream::kErr, "empty.png: an empty file"},
        {VORN_IMGDUMP, {"@/plain/Game.dat"}, 1, Stream::kErr,
         "Game.dat: not a picture the player reads (no BMP, JPEG, PNG, TGA, DDS or BGRA data)"},
        {VORN_IMGDUMP, {"@/cut/Title.png"}, 1, Stream::kErr,
         "Title.png: not a picture the player reads (PNG data it cannot decode)"},
        {VORN_IMGDUMP, {"--help"}, 0, Stream::kOut, "usage: imgdump"},
        {VORN_IMGDUMP, {"--bogus", "@/plain/Data/Picture/Title.png"}, 2, Stream::kErr, "unknown option --bogus"},
        {VORN_IMGDUMP, {}, 2, Stream::kErr, "give an image"},
        {VORN_IMGDUMP, {"@/plain/Data/Picture/Title.png", "@/nowhere/out.png"}, 1, Stream::kErr,
         "nowhere/out.png: cannot be written"},
        {VORN_IMGDUMP, {"@/plain/Data/Picture/Title.png", "@/title.png"}, 0, Stream::kOut, "Title.png: PNG"},
        {VORN_IMGDUMP, {"@/empty/folder"}, 1, Stream::kErr, "folder: a folder, not a file"},
    });
}

// A picture and a sound inside a game's archive, as the player reads them:
// under the key of the game's "Game.dat", or the key given; each file that
// cannot be read there named with the reason.
TEST_F(CommandLine, ImgdumpAndSnddumpReadAGamesArchives) {
    // The full path is needed because Expand works on arguments and the working folder, not on the
    // expected text: "@" in a message would be searched for literally. The output name stays in
    // the short form, as it is passed only as an argument.
    const std::string d = dir_->path(), out = "@/sound.wav";
    // Archive names as the messages print them, in double quotes. "Se.vorn" stands in for the
    // folder "Se", which SetUpTestSuite deletes after packing, so reading "@/keyed/Se/tone.wav"
    // can succeed only through the archive.
    const std::string packed = "\"" + d + "/packed/Data.vorn\"", keyed = "\"" + d + "/keyed/Se.vorn\"";
    // A sixth field is the folder to run from, so the relative names are looked up in "packed" and
    // printed as given. "8396A" has five digits and cannot be split into bytes, hence a usage
    // error. "--key a" and "--key-hex 61" spell the same byte, yet giving both is refused. Where
    // the expected text ends in a newline, nothing may follow the reason on that line.
    Check({
        {VORN_IMGDUMP, {"@/packed/Data/Picture/Title.png", "@/packed.png"}, 0, Stream::kOut,
         d + "/packed/Data/Picture/Title.png: PNG"},
        {VORN_IMGDUMP, {"Data/Picture/Title.png"}, 0, Stream::kOut, "Data/Picture/Title.png: PNG", "@/packed"},
        {VORN_IMGDUMP, {"--key-hex", kKeyHex, "@/keyed/Se/Title.png"}, 0, Stream::kOut, "Se/Title.png: PNG"},
        {VORN_IMGDUMP, {"@/packed/Data/Picture/Gone.png"}, 1, Stream::kErr,
         "imgdump: " + d + "/packed/Data/Picture/Gone.png: not in the archive " + packed + "\n"},
        {VORN_IMGDUMP, {"--key", "Wrong", "@/packed/Data/Picture/Title.png"}, 1, Stream::kErr,
         "Title.png: the archive " + packed + " cannot be read (damaged, or not made under the key given)\n"},
        {VORN_IMGDUMP, {"--key-hex", "8396A", "@/keyed/Se/Title.png"}, 2, Stream::kErr,
         "--key-hex takes pairs of hex digits"},
        {VORN_SNDDUMP, {"@/packed/Data/Sound/Door.wav", out}, 0, Stream::kOut,
         d + "/packed/Data/Sound/Door.wav: PCM WAVE, 1 channel(s)"},
        {VORN_SNDDUMP, {"Data/BGS/Wind.wav", out}, 0, Stream::kOut, "Data/BGS/Wind.wav: PCM WAVE", "@/packed"},
        {VORN_SNDDUMP, {"--key-hex", kKeyHex, "@/keyed/Se/tone.wav", out}, 0, Stream::kOut,
         "Se/tone.wav: PCM WAVE, 1 channel(s), 8000 Hz, 16 bits, 4000 samples"},
        // The same key as text: "ヶ･" is 83 96 A5 in Shift-JIS.
        {VORN_SNDDUMP, {"--key", "ヶ･", "@/keyed/Se/tone.wav", out}, 0, Stream::kOut, "Se/tone.wav: PCM WAVE"},
        {VORN_SNDDUMP, {"@/keyed/Se/tone.wav", out}, 1, Stream::kErr,
         "tone.wav: the archive " + keyed +
             " cannot be read (damaged, or made with a key, and no \"Game.dat\" above it gives one: give it with "
             "--key or --key-hex)\n"},
        {VORN_SNDDUMP, {"@/packed/Data/Sound/Gone.wav", out}, 1, Stream::kErr,
         "snddump: " + d + "/packed/Data/Sound/Gone.wav: not in the archive " + packed + "\n"},
        {VORN_SNDDUMP, {"@/truncated/Data/Sound/Door.wav", out}, 1, Stream::kErr,
         "Door.wav: the archive \"" + d + "/truncated/Data.vorn\" cannot be read (damaged"},
        {VORN_SNDDUMP, {"--key", "a", "--key-hex", "61", "@/packed/Data/Sound/Door.wav", out}, 2, Stream::kErr,
         "give the key once, with --key or --key-hex"},
        {VORN_SNDDUMP, {"@/packed/Data/Sound/Door.wav", out, "--key"}, 2, Stream::kErr, "--key takes a value"},
    });
}

// Separates damage from what a player steps over. A tag before the first frame or junk after the
// last one still gives status 0; a gap between frames, a cut or altered bytes in the middle give
// status 1 with the place or reason.
TEST_F(CommandLine, Snddump) {
    // The rows that succeed overwrite this one file; only the status and the message are checked,
    // not its content.
    const std::string out = "@/sound.wav";
    // The numbers follow from WriteSounds. "cut.wav" keeps 3000 bytes, 44 of them header, which
    // leaves 2956 of the 4000 * 2 = 8000 bytes of samples. In "gap.mp3" five frames of 417 bytes
    // come first, so the zeros start at 2085. "id3.mp3" has ten frames of 1152 samples, 11520 in
    // all, and "tail.ogg" ten seconds at 22050 Hz, 220500 samples. Changing a fixture there means
    // changing its row here.
    Check({
        {VORN_SNDDUMP, {"--help"}, 0, Stream::kOut, "usage: snddump"},
        {VORN_SNDDUMP, {}, 2, Stream::kErr, "give a sound file and the WAVE file to write"},
        {VORN_SNDDUMP, {"@/sound/tone.wav"}, 2, Stream::kErr, "give a sound file"},
        {VORN_SNDDUMP, {"--bogus", "@/sound/tone.wav", out}, 2, Stream::kErr, "unknown option --bogus"},
        {VORN_SNDDUMP, {"@/nowhere.wav", out}, 1, Stream::kErr, "nowhere.wav: " + std::string(kNoFile)},
        {VORN_SNDDUMP, {"@/empty/file", out}, 1, Stream::kErr, "file: an empty file"},
        {VORN_SNDDUMP, {"@/plain/Game.dat", out}, 1, Stream::kErr, "Game.dat: not a sound file the library decodes"},
        {VORN_SNDDUMP, {"@/sound/empty.wav", out}, 1, Stream::kErr, "empty.wav: damaged: it decodes to no sound"},
        {VORN_SNDDUMP, {"@/sound/nothing.mp3", out}, 1, Stream::kErr, "nothing.mp3: damaged: it decodes to no sound"},
        {VORN_SNDDUMP, {"@/sound/cut.wav", out}, 1, Stream::kErr,
         "cut.wav: damaged: the data chunk is cut short: it holds 2956 of the 8000 bytes"},
        {VORN_SNDDUMP, {"@/sound/gap.mp3", out}, 1, Stream::kErr,
         "gap.mp3: damaged: 100 bytes at 2085 between its frames are no frame"},
        {VORN_SNDDUMP, {"@/sound/cut.ogg", out}, 1, Stream::kErr,
         "cut.ogg: damaged: the file ends inside its last page"},
        {VORN_SNDDUMP, {"@/sound/hole.ogg", out}, 1, Stream::kErr, "hole.ogg: damaged: bytes"},
        {VORN_SNDDUMP, {"@/sound/tone.wav", "@/nowhere/out.wav"}, 1, Stream::kErr,
         "nowhere/out.wav: cannot be written (" + std::string(kNoFile) + ")"},
        {VORN_SNDDUMP, {"@/sound/tone.wav", out}, 0, Stream::kOut,
         "PCM WAVE, 1 channel(s), 8000 Hz, 16 bits, 4000 samples"},
        {VORN_SNDDUMP, {"@/sound/id3.mp3", out}, 0, Stream::kOut,
         "MP3, 1 channel(s), 44100 Hz, 16 bits, 11520 samples"},
        {VORN_SNDDUMP, {"@/sound/tail.mp3", out}, 0, Stream::kOut, "MP3, 1 channel(s)"},
        {VORN_SNDDUMP, {"@/sound/tail.ogg", out}, 0, Stream::kOut,
         "Ogg Vorbis, 1 channel(s), 22050 Hz, 16 bits, 220500 samples"},
    });
}

// textshot opens a window: on a private X server.
TEST_F(CommandLine, Textshot) {
    // Declared before the table so that it lives until the last row has run; its destructor stops
    // the server when the test ends.
    test::XvfbServer server;
    // ASSERT ends the test here, since without a display the drawing rows would fail for a reason
    // that has nothing to do with textshot.
    ASSERT_TRUE(server.ok()) << server.error();
    const std::string out = "@/text.png";
    // "\xEE\x80\x80" is U+E000, which has the Shift-JIS code F040 but no glyph, unlike the
    // snowman, which has no code at all. The literal is split before "b" because b is a hex digit
    // and would be taken into the escape. An empty expected text is found in any output, so the
    // last row checks only the status.
    Check({
        {VORN_TEXTSHOT, {"--help"}, 0, Stream::kOut, "usage: textshot"},
        {VORN_TEXTSHOT, {"@/plain", "text"}, 2, Stream::kErr, "give a game folder, a text and the PNG file"},
        {VORN_TEXTSHOT, {"--bogus", "@/plain", "text", out}, 2, Stream::kErr, "unknown option --bogus"},
        {VORN_TEXTSHOT, {"@/nowhere", "text", out}, 1, Stream::kErr, "nowhere: " + std::string(kNoFile)},
        {VORN_TEXTSHOT, {"@/empty/file", "text", out}, 1, Stream::kErr, "file: not a folder"},
        {VORN_TEXTSHOT, {"@/empty/folder", "text", out}, 1, Stream::kErr, "\"Game.dat\" could not be read"},
        {VORN_TEXTSHOT, {"@/plain", "text", "@/nowhere/text.png"}, 1, Stream::kErr,
         "nowhere/text.png: the picture could not be written"},
        // Characters it cannot draw: each named, and the picture written all the same.
        {VORN_TEXTSHOT, {"@/plain", "雪と☃", out}, 1, Stream::kErr, "\"☃\" (U+2603): no Shift-JIS code"},
        {VORN_TEXTSHOT, {"@/plain", "𠮷野家", out}, 1, Stream::kErr, "\"𠮷\" (U+20BB7): no Shift-JIS code"},
        {VORN_TEXTSHOT, {"@/plain", "a\xEE\x80\x80" "b", out}, 1, Stream::kErr,
         "(Shift-JIS F040): no glyph in the font \"ＭＳ ゴシック\""},
        // A text may begin with a dash once the game folder is given.
        {VORN_TEXTSHOT, {"@/plain", "-\\c[2]赤\\n二行目", out}, 0, Stream::kErr, ""},
    });
    // The table checks no files, so the picture is looked for here, after the rows that write it.
    // The path is built by hand because "@" means something only to Expand.
    EXPECT_TRUE(sfs::exists(dir_->path() + "/text.png"));
}

// FILE is looked up inside the game's "Data" folder: "mistake.txt" is the file SetUpTestSuite
// writes to "plain/Data". It can be read, but a reported mistake makes the status 1 all the same.
TEST_F(CommandLine, Scndump) {
    // The "nosuch" rows run on loose files and on an archive, which must answer alike. The texts
    // stop after "in ", before the place that was searched.
    Check({
        {VORN_SCNDUMP, {"--help"}, 0, Stream::kOut, "usage: scndump GAME FILE"},
        {VORN_SCNDUMP, {}, 2, Stream::kErr, "give a game folder and one file"},
        {VORN_SCNDUMP, {"--bogus", "@/plain", "x.txt"}, 2, Stream::kErr, "unknown option --bogus"},
        {VORN_SCNDUMP, {"@/nowhere", "x.txt"}, 1, Stream::kErr, "nowhere: " + std::string(kNoFile)},
        {VORN_SCNDUMP, {"@/empty/file", "x.txt"}, 1, Stream::kErr, "file: not a folder"},
        {VORN_SCNDUMP, {"@/plain", "DataOfficial/none.txt"}, 1, Stream::kErr, "no such file"},
        {VORN_SCNDUMP, {"@/plain", "DataOfficial/Event_Auto/01_opening.txt"}, 0, Stream::kOut, "reports: 0"},
        {VORN_SCNDUMP, {"--folder", "@/plain", "DataOfficial/nosuch"}, 1, Stream::kErr,
         "DataOfficial/nosuch: no such folder in "},
        {VORN_SCNDUMP, {"--folder", "@/packed", "DataOfficial/nosuch"}, 1, Stream::kErr,
         "DataOfficial/nosuch: no such folder in "},
        {VORN_SCNDUMP, {"--folder", "@/plain", "DataOfficial/Event_Auto/01_opening.txt"}, 1, Stream::kErr,
         "01_opening.txt: not a folder"},
        {VORN_SCNDUMP, {"--folder", "@/packed", "DataOfficial"}, 0, Stream::kOut, ": 4 of 4"},
        {VORN_SCNDUMP, {"@/plain", "mistake.txt"}, 1, Stream::kErr,
         "mistake.txt: the game reports 1 mistake(s) in it"},
    });
}

// Four states of an archive must give four messages: empty, keyed with no key given, keyed with
// the wrong key, and cut in half under the right key. "truncated" is a copy of "packed", so
// "VornDemoKey" fits both and only the missing half can be at fault.
TEST_F(CommandLine, Mkarc) {
    Check({
        {VORN_MKARC, {"--list", "@/nowhere.vorn"}, 1, Stream::kErr, "nowhere.vorn: " + std::string(kNoFile)},
        {VORN_MKARC, {"--extract", "@/nowhere.vorn", "@/out"}, 1, Stream::kErr, kNoFile},
        {VORN_MKARC, {"@/nowhere", "@/Out.vorn"}, 1, Stream::kErr, "nowhere: " + std::string(kNoFile)},
        {VORN_MKARC, {"--list", "@/empty/Empty.vorn"}, 1, Stream::kErr, "an empty file, not an archive"},
        {VORN_MKARC, {"--help"}, 0, Stream::kOut, "mkarc --list [KEY] ARCHIVE"},
        {VORN_MKARC, {"@/plain/Data", "@/nowhere/Data.vorn"}, 1, Stream::kErr,
         "nowhere/Data.vorn: cannot be written (" + std::string(kNoFile) + ")"},
        {VORN_MKARC, {"--bogus"}, 2, Stream::kErr, "unknown option --bogus"},
        // An archive made with a key: the message names the options that give it.
        {VORN_MKARC, {"--list", "@/packed/Data.vorn"}, 1, Stream::kErr, "give it with --key TEXT or --key-hex HEX"},
        {VORN_MKARC, {"--extract", "@/packed/Data.vorn", "@/out"}, 1, Stream::kErr, "--key TEXT"},
        {VORN_MKARC, {"--list", "--key", "Wrong", "@/packed/Data.vorn"}, 1, Stream::kErr,
         "not under the key given with --key or --key-hex"},
        {VORN_MKARC, {"--list", "--key", "VornDemoKey", "@/truncated/Data.vorn"}, 1, Stream::kErr,
         "Data.vorn: damaged: cut short"},
        {VORN_MKARC, {"--list", "--key", "VornDemoKey", "@/packed/Data.vorn"}, 0, Stream::kOut,
         "BasicData/SysDataBase.dat"},
    });
}

TEST_F(CommandLine, Mkgame) {
    // "@/empty/file/out" asks for a folder below an ordinary file, which the system refuses with
    // "Not a directory". The demo source is passed without "@", so Expand leaves it as it is.
    Check({
        {VORN_MKGAME, {"@/nowhere", "@/out"}, 1, Stream::kErr, "nowhere: " + std::string(kNoFile)},
        {VORN_MKGAME, {"@/empty/file", "@/out"}, 1, Stream::kErr, "file: not a folder"},
        {VORN_MKGAME, {"@/empty/folder", "@/out"}, 1, Stream::kErr,
         "empty/folder/game.txt: cannot be read (" + std::string(kNoFile) + ")"},
        {VORN_MKGAME, {"--help"}, 0, Stream::kOut, "usage: mkgame"},
        {VORN_MKGAME, {VORN_DEMO_SOURCE, "@/empty/file/out"}, 1, Stream::kErr,
         "empty/file/out: cannot be made (Not a directory)"},
        {VORN_MKGAME, {"--bogus", VORN_DEMO_SOURCE, "@/out"}, 2, Stream::kErr, "unknown option --bogus"},
        {VORN_MKGAME, {VORN_DEMO_SOURCE}, 2, Stream::kErr, "give a source folder and an output folder"},
        {VORN_MKGAME, {VORN_DEMO_SOURCE, "@/made"}, 0, Stream::kErr, ""},
    });
    // The successful row expects no text, so the result is confirmed by the file it has to leave
    // behind.
    EXPECT_TRUE(sfs::exists(dir_->path() + "/made/Game.dat"));
}

// These rows end before a game starts, so no X server is needed here.
TEST_F(CommandLine, Player) {
    // "@/nowhere" is run twice because a row holds one expected text and both halves of the
    // message matter. "@/empty" does have a "Game.dat", but one of no bytes, and gets the same
    // answer as a folder without one. The last row changes folder first, so the player's own path
    // must not be relative.
    Check({
        {VORN_PLAYER, {"@/nowhere"}, 1, Stream::kErr, "no game folder at "},
        {VORN_PLAYER, {"@/nowhere"}, 1, Stream::kErr, kNoFile},
        {VORN_PLAYER, {"@/empty/file"}, 1, Stream::kErr, "file: not a folder"},
        {VORN_PLAYER, {"@/empty/folder"}, 1, Stream::kErr, "could not be read: \"Game.dat\""},
        {VORN_PLAYER, {"@/empty"}, 1, Stream::kErr, "could not be read: \"Game.dat\""},
        {VORN_PLAYER, {"--help"}, 0, Stream::kOut, "usage: vorn-player"},
        {VORN_PLAYER, {"--bogus"}, 2, Stream::kErr, "unknown option --bogus"},
        {VORN_PLAYER, {"@/packed", "@/plain"}, 2, Stream::kErr, "give one game folder"},
        // On good data it plays: tests/app runs it under a display.
        // Without an argument the current folder is the game folder.
        {VORN_PLAYER, {}, 1, Stream::kErr, "could not be read: \"Game.dat\"", "@/empty/folder"},
    });
}

}  // namespace
}  // namespace vorn
