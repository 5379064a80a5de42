/*
 * Keeps a text as two strings around an edit point: front_ holds the bytes before it, and back_
 * from backStart_ on holds those behind it. Edits near the previous one move few bytes instead of
 * the whole text. MoveTo shifts the point, Replace and From work at it, Find searches both parts
 * without moving it, and Take joins them.
 */
#include "game/presentation/edit_text.h"

#include <algorithm>

namespace vorn {

void EditText::MoveTo(size_t at) {
    at = std::min(at, size());
    const size_t f = front_.size();
    if (at > f) {
        front_.append(back_, backStart_, at - f);
        backStart_ += at - f;
    } else if (at < f) {
        const size_t d = f - at;
        if (backStart_ < d) {
            // Room before the bytes behind the point, as much again as they
            // hold: moving back a little at a time copies them once.
            const size_t room = std::max(d, back_.size() - backStart_) + 64;
            std::string grown(room, '\0');
            grown.append(back_, backStart_);
            back_ = std::move(grown);
            backStart_ = room;
        }
        // The bytes go into the free room just before the back part, so the bytes already there
        // stay where they are.
        backStart_ -= d;
        front_.copy(back_.data() + backStart_, d, at);
        front_.resize(at);
    }
}

// The view points into back_, so a later move, replacement or Take can invalidate it.
std::string_view EditText::From(size_t at) {
    MoveTo(at);
    return std::string_view(back_).substr(backStart_);
}

size_t EditText::Find(std::string_view pattern, size_t from, size_t before) const {
    const size_t len = pattern.size(), n = size();
    // The bytes an occurrence beginning before `before` may take.
    const size_t end = before >= n ? n : std::min(n, before + len - 1);
    // With before = 5 and a pattern of 3 bytes, end is at most 7, so the last possible start is 4.
    if (len == 0 || from >= end || end - from < len) return std::string::npos;
    const size_t f = front_.size();
    const std::string_view front(front_), back = std::string_view(back_).substr(backStart_);
    // Front, crossing and back are searched in this order, so the first hit is the lowest
    // position.
    if (from < f) {
        const size_t frontEnd = std::min(end, f);
        if (frontEnd - from >= len) {
            const size_t hit = front.substr(from, frontEnd - from).find(pattern);
            if (hit != std::string_view::npos) return from + hit;
        }
        if (end <= f) return std::string::npos;
        // Occurrences across the point: at most len - 1 bytes on each side.
        for (size_t s = std::max(from, f - std::min(f, len - 1)); s < f && s + len <= end; ++s) {
            const size_t head = f - s;
            if (front.substr(s) == pattern.substr(0, head) && back.substr(0, len - head) == pattern.substr(head))
                return s;
        }
    }
    // Positions in the back part count from the edit point, so f is added to the hit again.
    const size_t b = std::max(from, f) - f;
    const size_t hit = back.substr(b, end - f - b).find(pattern);
    return hit == std::string_view::npos ? std::string::npos : f + b + hit;
}

// value must not point into this text, since MoveTo may change the buffers before it is read.
// Afterwards the edit point stands behind the inserted bytes.
void EditText::Replace(size_t at, size_t count, std::string_view value) {
    MoveTo(at);
    backStart_ += std::min(count, back_.size() - backStart_);
    front_.append(value);
}

std::string EditText::Take() && {
    front_.append(back_, backStart_);
    return std::move(front_);
}

}  // namespace vorn
