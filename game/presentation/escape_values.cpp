// The value escapes. Each pass replaces the first occurrence of the first of
// its kinds that has one, until none is left, so that a value bringing in
// an escape of its own pass is expanded too. The passes walk the text
// forward: after a replacement the walk goes on just before the value, and
// of the database kinds, which take turns by precedence, those before the
// one replaced are expanded in its value before the walk goes on. So the
// text is expanded in one walk, and an escape found inside the values of
// the escapes it came from knows them.
#include <algorithm>
#include <span>
#include <string_view>
#include <vector>

#include "game/core/base_utils.h"
#include "game/core/report_output.h"
#include "game/core/variable_store.h"
#include "game/data/database.h"
#include "game/presentation/edit_text.h"
#include "game/presentation/escape_parse.h"
#include "game/presentation/escape_text.h"

namespace vorn {
namespace {

enum class Kind { Variable, BankVariable, Self, CommonSelf, UserDb, VariableDb, SystemDb, String };

std::string_view Pattern(Kind kind) {
    switch (kind) {
        case Kind::Variable: return "\\v[";
        case Kind::BankVariable: return "\\v";
        case Kind::Self: return "\\self[";
        case Kind::CommonSelf: return "\\cself[";
        case Kind::UserDb: return "\\udb[";
        case Kind::VariableDb: return "\\cdb[";
        case Kind::SystemDb: return "\\sdb[";
        case Kind::String: break;
    }
    return "\\s[";
}

// One escape at the start of a text: its bytes up to its "]", the variable
// or cell it reads, and the numbers written in it.
struct Escape {
    size_t length = 0;
    int32_t id = 0;
    bool readAsText = false;  // \cself[5] to \cself[9]: a string
    int32_t numbers[3] = {};
};

// The escape as a report names it: "\s[9]", "\udb[0:1:2]".
std::string Shown(Kind kind, const Escape& e) {
    const std::string_view pattern = Pattern(kind);
    const auto [a, b, c] = e.numbers;
    switch (kind) {
        case Kind::BankVariable: return "\\v" + IntToText(a) + "[" + IntToText(b) + "]";
        case Kind::UserDb:
        case Kind::VariableDb:
        case Kind::SystemDb:
            return std::string(pattern) + IntToText(a) + ":" + IntToText(b) + ":" + IntToText(c) + "]";
        default: return std::string(pattern) + IntToText(a) + "]";
    }
}

struct Caller {
    int32_t eventId, commonEventId, mapId;
};

// Ids are built in 32-bit arithmetic that wraps.
int32_t WrapId(int64_t id) { return int32_t(uint32_t(uint64_t(id))); }

// The length up to the closing "]" at or after `from`; without one the
// notice, and only the backslash and the byte after it.
size_t LengthToClose(std::string_view rest, size_t from, const char* notice) {
    const size_t close = rest.find(']', from);
    if (close != std::string_view::npos) return close + 1;
    Notice(notice);
    return 2;
}

Escape ReadDatabaseEscape(std::string_view rest, Kind kind) {
    static constexpr int64_t kBases[] = {1000000000, 1100000000, 1300000000};
    static const char* const kColon = "エラー：\\?dbの「:」が見つかりません";
    const int32_t type = ReadEscapeNumber(rest, 5);
    size_t colon1 = rest.find(':', 5);
    if (colon1 == std::string_view::npos) {
        Notice(kColon);
        colon1 = 1;
    }
    const int32_t data = ReadEscapeNumber(rest, colon1 + 1);
    size_t colon2 = rest.find(':', colon1 + 1);
    if (colon2 == std::string_view::npos) {
        Notice(kColon);
        colon2 = colon1 + 1;
    }
    const int32_t content = ReadEscapeNumber(rest, colon2 + 1);
    size_t close = rest.find(']', colon2 + 1);
    if (close == std::string_view::npos) {
        Notice("エラー：\\?dbの「]」が見つかりません");
        close = colon2 + 1;
    }
    const int64_t base = kBases[int(kind) - int(Kind::UserDb)];
    Escape e;
    e.length = close + 1;
    e.id = WrapId(base + int64_t(type) * 1000000 + int64_t(data) * 100 + content);
    e.numbers[0] = type;
    e.numbers[1] = data;
    e.numbers[2] = content;
    return e;
}

// An escape of one number in brackets after its pattern: variable
// `base` + n.
Escape OneNumber(Kind kind, std::string_view rest, const char* notice, int64_t base) {
    const size_t open = Pattern(kind).size();
    Escape e;
    e.numbers[0] = ReadEscapeNumber(rest, open);
    e.length = LengthToClose(rest, open, notice);
    e.id = WrapId(base + e.numbers[0]);
    return e;
}

// Reads the escape of the kind that `rest` begins with; its notices are
// shown here.
Escape ReadEscape(Kind kind, std::string_view rest, const Caller& caller) {
    switch (kind) {
        case Kind::Variable: return OneNumber(kind, rest, "エラー：\\v[の「]」が見つかりません", 2000000);
        case Kind::BankVariable: {
            Escape e;
            const int32_t bank = ReadEscapeNumber(rest, 2);
            const int32_t n = ReadEscapeNumber(rest, 4);
            e.length = LengthToClose(rest, 2, "エラー：\\v?の「]」が見つかりません");
            e.id = WrapId(2000000 + int64_t(bank) * 100000 + n);
            e.numbers[0] = bank;
            e.numbers[1] = n;
            return e;
        }
        case Kind::Self:
            return OneNumber(kind, rest, "エラー：\\selfの「]」が見つかりません", 1000000 + int64_t(caller.eventId) * 10);
        case Kind::CommonSelf: {
            Escape e = OneNumber(kind, rest, "エラー：\\cselfの「]」が見つかりません",
                                 15000000 + int64_t(caller.commonEventId) * 100);
            e.readAsText = e.numbers[0] >= 5 && e.numbers[0] <= 9;
            return e;
        }
        case Kind::UserDb:
        case Kind::VariableDb:
        case Kind::SystemDb: return ReadDatabaseEscape(rest, kind);
        case Kind::String: break;
    }
    return OneNumber(kind, rest, "エラー：\\sの「]」が見つかりません", 3000000);
}

std::string ReadAsText(int32_t id) {
    std::string s = Variables().ReadStringVariable(id);
    if (s == kDbErrorText) s = IntToText(Variables().ReadVariable(id));
    return s;
}

std::string ValueOf(Kind kind, const Escape& e, const Caller& caller) {
    VariableStore& store = Variables();
    switch (kind) {
        case Kind::Variable:
        case Kind::BankVariable: return IntToText(store.ReadVariable(e.id));
        case Kind::Self:
            store.mapOverride = caller.mapId;
            return IntToText(store.ReadVariable(e.id));
        case Kind::CommonSelf:
            return e.readAsText ? store.ReadStringVariable(e.id) : IntToText(store.ReadVariable(e.id));
        case Kind::UserDb:
        case Kind::VariableDb:
        case Kind::SystemDb: return ReadAsText(e.id);
        case Kind::String: break;
    }
    return store.ReadStringVariable(e.id);
}

class ValueExpansion {
public:
    ValueExpansion(std::string text, Caller caller) : text_(std::move(text)), caller_(caller) {}

    // One pass over the whole text, its kinds in order of precedence.
    void Pass(std::span<const Kind> kinds) {
        if (cut_) return;
        // A value may complete an escape that begins up to the longest
        // pattern's length less one before it; no further, so an escape
        // left as text behind the walk is not met again.
        back_ = 0;
        for (Kind kind : kinds) back_ = std::max(back_, Pattern(kind).size() - 1);
        size_t from = 0;
        ends_.assign(1, std::string::npos);
        Phases(kinds, from, 0);
    }
    std::string Take() && { return std::move(text_).Take(); }

private:
    // An escape whose value is in the text from `start` to `end`; while an
    // escape found there is expanded, it is there too.
    struct Expanding {
        Kind kind;
        int32_t id;
        size_t start, end;
    };

    // Expands the escapes of `kinds` that begin at `from` or later and
    // before ends_[level], one kind after another: a kind's replacements
    // first expand those of the kinds before it in their values. `from`
    // comes back lowered where a value completed an escape before it.
    void Phases(std::span<const Kind> kinds, size_t& from, size_t level) {
        const size_t base = expanding_.size();
        for (size_t k = 0; k < kinds.size() && !cut_; ++k) {
            // The values of the kind before were walked through.
            expanding_.resize(std::min(base, expanding_.size()));
            const std::string_view pattern = Pattern(kinds[k]);
            size_t at = from;
            for (size_t p; !cut_ && (p = text_.Find(pattern, at, ends_[level])) != std::string::npos;) {
                Passed(p, pattern.size());
                const Escape e = ReadEscape(kinds[k], text_.From(p), caller_);
                if (ComesBack(kinds[k], e.id)) {
                    Say("escape \"" + Shown(kinds[k], e) + "\" brings itself back through its value: where it comes back it "
                        "is left as text");
                    at = p + pattern.size();
                    continue;
                }
                const std::string value = ValueOf(kinds[k], e, caller_);
                if (written_ + value.size() > kEscapeValueBytes) {
                    cut_ = true;
                    Say("the escapes of a text put in more than " + std::to_string(kEscapeValueBytes >> 20) +
                        " MB: \"" + Shown(kinds[k], e) + "\" and every escape after it are left as text");
                    return;
                }
                written_ += value.size();
                const size_t replaced = std::min(e.length, text_.size() - p);
                text_.Replace(p, replaced, value);
                Moved(p, replaced, value.size());
                expanding_.push_back({kinds[k], e.id, p, p + value.size()});
                at = p - std::min(p, back_);
                if (k > 0) {
                    ends_.push_back(p + value.size());
                    Phases(kinds.first(k), at, level + 1);
                    ends_.pop_back();
                }
                from = std::min(from, at);
            }
        }
        expanding_.resize(std::min(base, expanding_.size()));
    }

    // A game may show the text at every frame: each cut is said once a run.
    static void Say(const std::string& said) { ReportOnceToLogAndStderr(said, "vorn", said); }

    // The walk found an escape whose pattern takes `length` bytes at `p`:
    // the values it has left behind, and those that begin behind the
    // pattern (it came back to an escape that reaches into them), did not
    // bring it. One that holds any byte of the pattern did: a value that
    // completes an escape begun before it brings that escape too.
    void Passed(size_t p, size_t length) {
        while (!expanding_.empty() && (expanding_.back().end <= p || expanding_.back().start >= p + length))
            expanding_.pop_back();
    }

    // Whether the escape is already being expanded where the walk is.
    bool ComesBack(Kind kind, int32_t id) const {
        return std::any_of(expanding_.begin(), expanding_.end(),
                           [&](const Expanding& x) { return x.kind == kind && x.id == id; });
    }

    // `replaced` bytes at `p` became `written`: the ends behind them move,
    // and those inside them come to the end of what was written; a value
    // whose first bytes were replaced now begins with what replaced them,
    // which it brought.
    void Moved(size_t p, size_t replaced, size_t written) {
        auto move = [&](size_t& x) {
            if (x == std::string::npos || x <= p) return;
            x = x >= p + replaced ? x - replaced + written : p + written;
        };
        for (size_t& end : ends_) move(end);
        for (Expanding& x : expanding_) {
            move(x.end);
            if (x.start > p) x.start = x.start >= p + replaced ? x.start - replaced + written : p;
        }
    }

    EditText text_;
    Caller caller_;
    std::vector<size_t> ends_;
    std::vector<Expanding> expanding_;
    size_t back_ = 0;
    uint64_t written_ = 0;
    bool cut_ = false;
};

// The passes in their order; of the database kinds, each time the first
// kind found in this order.
constexpr Kind kVariables[] = {Kind::Variable}, kBankVariables[] = {Kind::BankVariable}, kSelves[] = {Kind::Self},
               kCommonSelves[] = {Kind::CommonSelf}, kStrings[] = {Kind::String};
constexpr Kind kDatabases[] = {Kind::UserDb, Kind::VariableDb, Kind::SystemDb};
constexpr std::span<const Kind> kPasses[] = {kVariables, kBankVariables, kSelves, kCommonSelves, kDatabases, kStrings};

}  // namespace

void ExpandValueEscapes(std::string& text, int32_t eventId, int32_t commonEventId, int32_t mapId) {
    ValueExpansion expansion(std::move(text), {eventId, commonEventId, mapId});
    for (std::span<const Kind> pass : kPasses) expansion.Pass(pass);
    text = std::move(expansion).Take();
}

bool ExpandValueEscapesReference(std::string& text, int32_t eventId, int32_t commonEventId, int32_t mapId,
                                 size_t replacements) {
    const Caller caller{eventId, commonEventId, mapId};
    for (std::span<const Kind> pass : kPasses) {
        for (;;) {
            size_t k = 0, at = std::string::npos;
            while (k < pass.size() && (at = text.find(Pattern(pass[k]))) == std::string::npos) ++k;
            if (k == pass.size()) break;
            if (replacements-- == 0) return false;
            const Escape e = ReadEscape(pass[k], std::string_view(text).substr(at), caller);
            text.replace(at, std::min(e.length, text.size() - at), ValueOf(pass[k], e, caller));
        }
    }
    return true;
}

}  // namespace vorn
