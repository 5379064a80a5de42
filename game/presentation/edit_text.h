// A text that the escape passes change one span after another, at points
// that mostly move forward: the bytes before the point and those behind it
// are held apart, so a change costs the bytes it writes and the distance the
// point moved, never the length of the text behind it (a 16 MB text with a
// million escapes expands in one walk).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vorn {

class EditText {
public:
    explicit EditText(std::string text) : back_(std::move(text)) {}

    size_t size() const { return front_.size() + back_.size() - backStart_; }
    char operator[](size_t i) const {
        return i < front_.size() ? front_[i] : back_[backStart_ + (i - front_.size())];
    }
    // The text from `at` (at most its end) to its end, in one piece; the
    // point moves to `at`. Valid until the next change or move.
    std::string_view From(size_t at);
    // The first occurrence of `pattern` that begins at `from` or later and
    // before `before`; npos when there is none.
    size_t Find(std::string_view pattern, size_t from, size_t before = std::string::npos) const;
    // The `count` bytes at `at` (fewer at the end) become `value`; the point
    // stands behind it.
    void Replace(size_t at, size_t count, std::string_view value);
    std::string Take() &&;

private:
    void MoveTo(size_t at);

    std::string front_;  // the bytes before the point
    std::string back_;   // the bytes behind it, from backStart_ on
    size_t backStart_ = 0;
};

}  // namespace vorn
