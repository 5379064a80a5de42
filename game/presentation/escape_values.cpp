#include <algorithm>
#include <climits>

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

void Replace(std::string& text, size_t from, size_t last, const std::string& value) {
    last = std::min(last, text.size() - 1);
    text.replace(from, last - from + 1, value);
}

std::string ReadAsText(int32_t id) {
    std::string s = Variables().ReadStringVariable(id);
    if (s == kDbErrorText) s = IntToText(Variables().ReadVariable(id));
    return s;
}

// Each pass replaces the first occurrence until none is left; `expand`
// returns false when it found nothing.
template <typename Expand>
void Repeat(std::string& text, Expand expand) {
    for (int i = 0; i < kValueReplacementLimit && text.size() < kExpandedTextLimit; ++i)
        if (!expand()) return;
}

void DatabaseEscape(std::string& text, size_t at, int64_t base) {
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
    Replace(text, at, close, ReadAsText(id));
}

}  // namespace

void ExpandValueEscapes(std::string& text, int32_t eventId, int32_t commonEventId, int32_t mapId) {
    VariableStore& store = Variables();
    Repeat(text, [&] {
        const size_t p = text.find("\\v[");
        if (p == std::string::npos) return false;
        const int32_t n = ReadEscapeNumber(text, p + 3);
        const size_t close = CloseOrNotice(text, p, p + 3, "エラー：\\v[の「]」が見つかりません");
        Replace(text, p, close, IntToText(store.ReadVariable(WrapId(2000000 + int64_t(n)))));
        return true;
    });
    Repeat(text, [&] {
        const size_t p = text.find("\\v");
        if (p == std::string::npos) return false;
        const int32_t bank = ReadEscapeNumber(text, p + 2);
        const int32_t n = ReadEscapeNumber(text, p + 4);
        const size_t close = CloseOrNotice(text, p, p + 2, "エラー：\\v?の「]」が見つかりません");
        const int32_t id = WrapId(2000000 + int64_t(bank) * 100000 + n);
        Replace(text, p, close, IntToText(store.ReadVariable(id)));
        return true;
    });
    Repeat(text, [&] {
        const size_t p = text.find("\\self[");
        if (p == std::string::npos) return false;
        const int32_t n = ReadEscapeNumber(text, p + 6);
        const size_t close = CloseOrNotice(text, p, p + 6, "エラー：\\selfの「]」が見つかりません");
        store.mapOverride = mapId;
        const int32_t value = store.ReadVariable(WrapId(1000000 + int64_t(eventId) * 10 + n));
        Replace(text, p, close, IntToText(value));
        return true;
    });
    Repeat(text, [&] {
        const size_t p = text.find("\\cself[");
        if (p == std::string::npos) return false;
        const int32_t n = ReadEscapeNumber(text, p + 7);
        const size_t close = CloseOrNotice(text, p, p + 7, "エラー：\\cselfの「]」が見つかりません");
        const int32_t id = WrapId(15000000 + int64_t(commonEventId) * 100 + n);
        Replace(text, p, close,
                n >= 5 && n <= 9 ? store.ReadStringVariable(id) : IntToText(store.ReadVariable(id)));
        return true;
    });
    Repeat(text, [&] {
        static constexpr struct {
            const char* name;
            int64_t base;
        } kDatabases[] = {{"\\udb[", 1000000000}, {"\\cdb[", 1100000000}, {"\\sdb[", 1300000000}};
        for (const auto& db : kDatabases) {
            const size_t p = text.find(db.name);
            if (p == std::string::npos) continue;
            DatabaseEscape(text, p, db.base);
            return true;
        }
        return false;
    });
    Repeat(text, [&] {
        const size_t p = text.find("\\s[");
        if (p == std::string::npos) return false;
        const int32_t n = ReadEscapeNumber(text, p + 3);
        const size_t close = CloseOrNotice(text, p, p + 3, "エラー：\\sの「]」が見つかりません");
        Replace(text, p, close, store.ReadStringVariable(WrapId(3000000 + int64_t(n))));
        return true;
    });
}

}  // namespace vorn
