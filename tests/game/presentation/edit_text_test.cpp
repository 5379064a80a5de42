/*
 * Runs random edits, reads and searches on an EditText and on a std::string side by side and
 * compares them after each step. Each round starts from a new text and ends by comparing every
 * character and the string moved out by Take, which uses the EditText up.
 */
#include "game/presentation/edit_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace vorn {
namespace {

// Changes at points forward and back, and searches that begin before the
// point, across it and behind it, against the same on a plain string.
TEST(EditText, ChangesAndSearchesAgreeWithAPlainString) {
    uint32_t seed = 77;
    // The seed is fixed, so a failing round and step can be repeated. The low bits of such a
    // generator repeat quickly and are shifted out.
    auto next = [&](uint32_t below) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % below;
    };
    const std::string pieces[] = {"", "a", "ab", "\\s[", "b\\s", "[1]", "xyzxyz", std::string(300, 'q')};
    const std::string patterns[] = {"ab", "\\s[", "zx", "qqq", "a"};
    for (int round = 0; round < 200; ++round) {
        std::string plain = pieces[next(8)] + pieces[next(8)];
        EditText text(plain);
        for (int step = 0; step < 60; ++step) {
            const size_t at = next(uint32_t(plain.size() + 1));
            const size_t count = next(5);
            const std::string& value = pieces[next(8)];
            if (next(3) == 0) {
                ASSERT_EQ(std::string(text.From(at)), plain.substr(at));
            } else {
                text.Replace(at, count, value);
                plain.replace(at, std::min(count, plain.size() - at), value);
            }
            ASSERT_EQ(text.size(), plain.size());
            for (const std::string& p : patterns) {
                // A start of size + 1 lies past the end and must find nothing. A match counts only
                // if it begins before the limit, though it may run across it.
                const size_t from = next(uint32_t(plain.size() + 2));
                const size_t before = next(4) == 0 ? std::string::npos : next(uint32_t(plain.size() + 2));
                size_t expected = plain.find(p, from);
                if (expected != std::string::npos && before != std::string::npos && expected >= before)
                    expected = std::string::npos;
                ASSERT_EQ(text.Find(p, from, before), expected) << round << " " << step << " " << p;
            }
        }
        for (size_t i = 0; i < plain.size(); ++i) ASSERT_EQ(text[i], plain[i]);
        ASSERT_EQ(std::move(text).Take(), plain);
    }
}

}  // namespace
}  // namespace vorn
