#include <algorithm>
#include <climits>
#include <string_view>
#include <utility>

#include "game/core/base_utils.h"
#include "game/core/error_box.h"
#include "game/core/variable_store.h"
#include "game/data/database.h"
#include "game/presentation/escape_parse.h"
#include "game/presentation/escape_text.h"
#include "platform/text/text.h"

namespace vorn {

int32_t ReadEscapeNumber(std::string_view text, size_t at) {
    auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (at < text.size() && blank(text[at])) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
    int64_t n = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        n = std::min<int64_t>(n * 10 + (text[at++] - '0'), int64_t(INT32_MAX) + 1);
    }
    if (negative) n = -n;
    return int32_t(std::clamp<int64_t>(n, INT32_MIN, INT32_MAX));
}

void Notice(const char* utf8) { ShowErrorBox(text::Sjis(utf8), "", ""); }

std::vector<uint8_t> SjisKinds(std::string_view text) {
    std::vector<uint8_t> kinds(text.size(), kSjisSingle);
    int kind = kSjisSingle;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = uint8_t(text[i]);
        // Everything after a NUL counts as single, as the walk from the start
        // stops there.
        if (c == 0) break;
        if (kind == kSjisSingle && text::IsLeadByte(c))
            kind = kSjisLead;
        else if (kind == kSjisLead && c >= 0x40 && c <= 0xFC && c != 0x7F)
            kind = kSjisTrail;
        else if (kind == kSjisTrail && text::IsLeadByte(c))
            kind = kSjisLead;
        else
            kind = kSjisSingle;
        kinds[i] = uint8_t(kind);
    }
    return kinds;
}

Occurrences::Occurrences(const std::string& text, std::vector<std::string_view> patterns)
    : patterns_(std::move(patterns)), first_(patterns_.size()), dropped_(patterns_.size(), false) {
    for (size_t k = 0; k < patterns_.size(); ++k) first_[k] = text.find(patterns_[k]);
}

void Occurrences::Changed(const std::string& text, size_t at, size_t replaced, size_t written) {
    for (size_t k = 0; k < patterns_.size(); ++k) {
        const size_t old = first_[k], len = patterns_[k].size();
        // Dropped, or wholly before the change: nothing to do.
        if (dropped_[k] || (old != std::string::npos && old + len <= at)) continue;
        // A new occurrence overlaps the bytes written.
        const size_t from = at >= len - 1 ? at - (len - 1) : 0;
        const size_t end = std::min(text.size(), at + written + len - 1);
        const size_t hit = from < end ? std::string_view(text).substr(from, end - from).find(patterns_[k])
                                      : std::string_view::npos;
        if (hit != std::string_view::npos) {
            first_[k] = from + hit;
        } else if (old == std::string::npos) {
            first_[k] = std::string::npos;
        } else if (old >= at + replaced) {
            first_[k] = old - replaced + written;
        } else {
            first_[k] = text.find(patterns_[k], at + written);
        }
    }
}

namespace {

// Ids are built in 32-bit arithmetic that wraps.
int32_t WrapId(int64_t id) { return int32_t(uint32_t(uint64_t(id))); }

// The closing "]" at or after `from`; without one the notice, and the span
// ends at the byte after the backslash.
size_t CloseOrNotice(const std::string& text, size_t at, size_t from, const char* notice) {
    const size_t close = text.find(']', from);
    if (close != std::string::npos) return close;
    Notice(notice);
    return at + 1;
}

struct Change {
    size_t replaced, written;
};

Change Replace(std::string& text, size_t from, size_t last, const std::string& value) {
    last = std::min(last, text.size() - 1);
    text.replace(from, last - from + 1, value);
    return {last - from + 1, value.size()};
}

std::string ReadAsText(int32_t id) {
    std::string s = Variables().ReadStringVariable(id);
    if (s == kDbErrorText) s = IntToText(Variables().ReadVariable(id));
    return s;
}

// Each pass replaces the first occurrence of the first of its patterns that
// has one, until none is left; `expand(k, at)` replaces occurrence `at` of
// pattern k.
template <typename Expand>
void Repeat(std::string& text, std::vector<std::string_view> patterns, Expand expand) {
    Occurrences found(text, patterns);
    for (int i = 0; i < kValueReplacementLimit && text.size() < kExpandedTextLimit; ++i) {
        size_t k = 0;
        while (k < patterns.size() && found.First(k) == std::string::npos) ++k;
        if (k == patterns.size()) return;
        const size_t at = found.First(k);
        const Change change = expand(k, at);
        found.Changed(text, at, change.replaced, change.written);
    }
}

Change DatabaseEscape(std::string& text, size_t at, int64_t base) {
    static const char* const kColon = "エラー：\\?dbの「:」が見つかりません";
    const int32_t type = ReadEscapeNumber(text, at + 5);
    size_t colon1 = text.find(':', at + 5);
    if (colon1 == std::string::npos) {
        Notice(kColon);
        colon1 = at + 1;
    }
    const int32_t data = ReadEscapeNumber(text, colon1 + 1);
    size_t colon2 = text.find(':', colon1 + 1);
    if (colon2 == std::string::npos) {
        Notice(kColon);
        colon2 = colon1 + 1;
    }
    const int32_t content = ReadEscapeNumber(text, colon2 + 1);
    size_t close = text.find(']', colon2 + 1);
    if (close == std::string::npos) {
        Notice("エラー：\\?dbの「]」が見つかりません");
        close = colon2 + 1;
    }
    const int32_t id = WrapId(base + int64_t(type) * 1000000 + int64_t(data) * 100 + content);
    return Replace(text, at, close, ReadAsText(id));
}

}  // namespace

void ExpandValueEscapes(std::string& text, int32_t eventId, int32_t commonEventId, int32_t mapId) {
    VariableStore& store = Variables();
    Repeat(text, {"\\v["}, [&](size_t, size_t p) {
        const int32_t n = ReadEscapeNumber(text, p + 3);
        const size_t close = CloseOrNotice(text, p, p + 3, "エラー：\\v[の「]」が見つかりません");
        return Replace(text, p, close, IntToText(store.ReadVariable(WrapId(2000000 + int64_t(n)))));
    });
    Repeat(text, {"\\v"}, [&](size_t, size_t p) {
        const int32_t bank = ReadEscapeNumber(text, p + 2);
        const int32_t n = ReadEscapeNumber(text, p + 4);
        const size_t close = CloseOrNotice(text, p, p + 2, "エラー：\\v?の「]」が見つかりません");
        const int32_t id = WrapId(2000000 + int64_t(bank) * 100000 + n);
        return Replace(text, p, close, IntToText(store.ReadVariable(id)));
    });
    Repeat(text, {"\\self["}, [&](size_t, size_t p) {
        const int32_t n = ReadEscapeNumber(text, p + 6);
        const size_t close = CloseOrNotice(text, p, p + 6, "エラー：\\selfの「]」が見つかりません");
        store.mapOverride = mapId;
        const int32_t value = store.ReadVariable(WrapId(1000000 + int64_t(eventId) * 10 + n));
        return Replace(text, p, close, IntToText(value));
    });
    Repeat(text, {"\\cself["}, [&](size_t, size_t p) {
        const int32_t n = ReadEscapeNumber(text, p + 7);
        const size_t close = CloseOrNotice(text, p, p + 7, "エラー：\\cselfの「]」が見つかりません");
        const int32_t id = WrapId(15000000 + int64_t(commonEventId) * 100 + n);
        return Replace(text, p, close,
                       n >= 5 && n <= 9 ? store.ReadStringVariable(id) : IntToText(store.ReadVariable(id)));
    });
    // Each time the first kind found in this order.
    static constexpr int64_t kDatabaseBases[] = {1000000000, 1100000000, 1300000000};
    Repeat(text, {"\\udb[", "\\cdb[", "\\sdb["},
           [&](size_t k, size_t p) { return DatabaseEscape(text, p, kDatabaseBases[k]); });
    Repeat(text, {"\\s["}, [&](size_t, size_t p) {
        const int32_t n = ReadEscapeNumber(text, p + 3);
        const size_t close = CloseOrNotice(text, p, p + 3, "エラー：\\sの「]」が見つかりません");
        return Replace(text, p, close, store.ReadStringVariable(WrapId(3000000 + int64_t(n))));
    });
}

}  // namespace vorn
