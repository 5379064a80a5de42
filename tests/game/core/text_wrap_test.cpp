#include "game/core/text_wrap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/text.h"

namespace vorn {
namespace {

// A half-width byte is 8 pixels wide, a double-byte character 16.
int Width(const std::string& cp932) {
    int w = 0;
    for (size_t i = 0; i < cp932.size(); ++i) {
        if (text::IsLeadByte(static_cast<unsigned char>(cp932[i])) && i + 1 < cp932.size()) {
            w += 16;
            ++i;
        } else {
            w += 8;
        }
    }
    return w;
}

std::vector<std::string> Utf8(const std::vector<std::string>& rows) {
    std::vector<std::string> out;
    for (const std::string& r : rows) out.push_back(text::Cp932ToUtf8(r));
    return out;
}

TEST(WrapText, RowsByLineFeedsSpacesAndCharacters) {
    const struct {
        const char* utf8;
        int maxWidth;
        size_t maxRows;
        std::vector<std::string> rows;
    } cases[] = {
        {"", 80, 9, {""}},
        {"fits", 80, 9, {"fits"}},
        {"0123456789", 80, 9, {"0123456789"}},  // exactly the room
        {"a\nb", 80, 9, {"a", "b"}},
        {"a\r\nb\n", 80, 9, {"a", "b"}},  // a line feed at the end adds no row
        {"a\n\nb", 80, 9, {"a", "", "b"}},
        {"aaaa bbbb cccc", 80, 9, {"aaaa bbbb", "cccc"}},
        {"aaaa bbbbbb cc", 80, 9, {"aaaa", "bbbbbb cc"}},
        {"aaaaaaaaaa bb", 80, 9, {"aaaaaaaaaa", "bb"}},  // the space right after the room
        {"abcdefghijklmnop", 80, 9, {"abcdefghij", "klmnop"}},
        {"ab cdefghijklmnop", 80, 9, {"ab cdefghi", "jklmnop"}},  // a word wider than a row fills it
        {" abcdefghijklm", 80, 9, {" abcdefghi", "jklm"}},  // no empty row before a leading space
        {"あいうえおかきく", 80, 9, {"あいうえお", "かきく"}},
        {"aあいうえおか", 80, 9, {"aあいうえ", "おか"}},  // never half a character
        {"表\n示", 80, 9, {"表", "示"}},          // 表 ends in the byte of a backslash
        {"あい", 10, 9, {"あ", "い"}},            // a character wider than the room still shows
        {"a\nb\nc", 80, 2, {"a", "b"}},
        {"abc", 80, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(Utf8(WrapText(text::Utf8ToCp932(c.utf8), c.maxWidth, Width, c.maxRows)), c.rows);
    }
}

// Characters that measure nothing cannot make one row endless.
TEST(WrapText, RowsOfCharactersWithoutWidthAreCut) {
    const std::vector<std::string> rows =
        WrapText(std::string(200, 'x'), 80, [](const std::string&) { return 0; }, 9);
    EXPECT_EQ(rows, (std::vector<std::string>{std::string(80, 'x'), std::string(80, 'x'),
                                               std::string(40, 'x')}));
}

}  // namespace
}  // namespace vorn
