/*
 * Checks which boxes the reader of external data tables shows for given rows. Read writes a table
 * under "Data", builds the ExternalDataFile for its backslashed path and hands over to ReadBoxes,
 * which installs its own box sinks, runs the reader and returns the boxes as UTF-8. The file
 * object stays in the fixture, so a test can look at its state afterwards, or set it directly and
 * call ReadBoxes alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/scenario/external_data.h"
#include "tests/game/scenario/scenario_fixture.h"

namespace vorn {
namespace {

using test::S;

struct Box {
    std::string a, b, c;  // UTF-8; a message box is {"MSG", text, caption}
    bool operator==(const Box&) const = default;
};

class ExternalData : public test::ScenarioTest {
protected:
    // Reads a table written from UTF-8 lines; every box shown, in order.
    std::vector<Box> Read(const std::string& relative, int32_t kind, const std::vector<std::string>& lines) {
        WriteEvent(relative, lines);
        std::string path = relative;
        for (char& c : path)
            if (c == '/') c = '\\';
        file = ExternalDataFile(path, kind);
        return ReadBoxes();
    }
    std::vector<Box> ReadBoxes() {
        // Message and error boxes interleave: record both in one list.
        std::vector<Box> boxes;
        // Both lambdas hold a reference to the local list, so the former sinks must be put back
        // before returning; a box shown later would write to a dead list.
        ErrorBoxSink previousError =
            SetErrorBoxSink([&](const std::string& a, const std::string& b, const std::string& c) {
                boxes.push_back({text::Cp932ToUtf8(a), text::Cp932ToUtf8(b), text::Cp932ToUtf8(c)});
            });
        MessageBoxSink previousMessage =
            SetMessageBoxSink([&](const std::string& t, const std::string& caption, MessageBoxButtons buttons) {
                EXPECT_EQ(buttons, MessageBoxButtons::Ok);
                boxes.push_back({"MSG", text::Cp932ToUtf8(t), caption});
            });
        ReadExternalDataFile(file);
        SetErrorBoxSink(previousError);
        SetMessageBoxSink(previousMessage);
        return boxes;
    }
    ExternalDataFile file;
};

const std::string kHeaderMessage = "キャラデータは、以下の指定でなく最初に「キャラ名」を指定してください";
const std::string kBadRow = "以下のキャラデータ指定方法は存在しません。";

TEST_F(ExternalData, CharacterTableBoxes) {
    const std::string path = "Official\\CharaData\\c.txt";
    const std::vector<Box> boxes = Read("Official/CharaData/c.txt", 0,
                                        {"ここに指定名！,x", "CharaName,first", "キャラ名, Hello world ,more",
                                         ",skipped", "   ", "", "ここに指定名！", "Bad　Row,1", "\tTabbed,1"});
    // Rows before the header word bring the header message; "CharaName" brings the bad row box as
    // well, the first row's name does not. The header row shows its second field with blanks
    // removed even inside it: " Hello world " gives "Helloworld". Rows with an empty first field
    // show nothing; a tab is dropped, a full-width space stays.
    EXPECT_EQ(boxes, (std::vector<Box>{{path, kHeaderMessage, "ここに指定名！"},
                                       {path, kHeaderMessage, "CharaName"},
                                       {path, kBadRow, "CharaName"},
                                       {"MSG", "Helloworld", "CharaName"},
                                       {path, kBadRow, "Bad　Row"},
                                       {path, kBadRow, "Tabbed"}}));
    EXPECT_EQ(file.headerSeen, 1);
}

TEST_F(ExternalData, EachKindHasItsHeaderWordAndTexts) {
    struct Case {
        int32_t kind;
        const char* header;
        const char* caption;
        const char* badRow;
    };
    const Case cases[] = {
        {1, "キャラ名", "CharaName", "以下のキャラデータ指定方法は存在しません。"},
        {2, "サークル名", "CharaName", "以下のキャラデータ指定方法は存在しません。"},
        {3, "ホーム名", "CharaName", "以下のホームデータ指定方法は存在しません。"},
        {4, "位置名", "EvPosition", "以下のイベント位置データ指定方法は存在しません。"},
        {5, "コマンド名", "Training", "以下の育成コマンドデータ指定方法は存在しません。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::vector<Box> boxes = Read("F/t.txt", c.kind, {c.header, "ここに指定名！,1", "row"});
        // A header row without a second field shows an empty text, and the second row shows
        // nothing, so three rows give two boxes.
        EXPECT_EQ(boxes, (std::vector<Box>{{"MSG", "", c.caption}, {"F\\t.txt", c.badRow, "row"}}));
    }
    // A header word of another kind is a row before the header.
    const std::vector<Box> boxes = Read("F/t.txt", 4, {"キャラ名,x"});
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].b, "イベント位置データは、以下の指定でなく最初に「キャラ名」を指定してください");
}

TEST_F(ExternalData, MissingFileAndLongLines) {
    file = ExternalDataFile("No\\such.txt", 0);
    EXPECT_EQ(ReadBoxes(), (std::vector<Box>{{"エラー：以下の公式外部データが存在しません", "Data\\No\\such.txt", ""}}));
    // A field keeps 511 bytes; a line of up to 2047 bytes is one line.
    // A longer line comes in pieces, each read as a line of its own.
    const std::string longField(600, 'A');
    // In CP932 this is 9 + 1400 + 1 + 600 = 2010 bytes, so the line stays whole and just its
    // fields are cut.
    const std::string longLine = "キャラ名," + std::string(1400, 'x') + "," + longField;
    const std::vector<Box> boxes = Read("F/long.txt", 0, {longLine, longField + ",1"});
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].b, std::string(511, 'x'));
    EXPECT_EQ(boxes[1].c, std::string(511, 'A'));
    // 9 + 2040 + 5 = 2054 bytes, 7 over the limit: the second piece is "xx,tail", and its first
    // field is reported as a bad row.
    const std::vector<Box> split = Read("F/split.txt", 0, {"キャラ名," + std::string(2040, 'x') + ",tail"});
    ASSERT_EQ(split.size(), 2u);
    EXPECT_EQ(split[1].c, "xx");  // 9 + 2038 bytes, then the rest
}

}  // namespace
}  // namespace vorn
