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
#include <unordered_set>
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

// The escapes being expanded where the walk is: each value lies within the
// value of the one below it, and the walk looks only at the innermost. A
// change of the text is applied to the innermost at once and kept for
// those below, as one function of their starts and one of their ends, until
// they are innermost again; with a set of those on the stack, an escape's
// return is found in constant time however deep the values are nested.
class ExpandingStack {
public:
    bool Empty() const { return stack_.empty(); }
    size_t Size() const { return stack_.size(); }
    bool Holds(Kind kind, int32_t id) const { return held_.contains(Key(kind, id)); }
    // The innermost value: from `start` to `end`.
    size_t Start() const { return size_t(stack_.back().start); }
    size_t End() const { return size_t(stack_.back().end); }

    void Push(Kind kind, int32_t id, size_t start, size_t end) {
        stack_.push_back({kind, id, int64_t(start), int64_t(end), {}});
        held_.insert(Key(kind, id));
    }
    void Pop() {
        const Entry top = stack_.back();
        stack_.pop_back();
        held_.erase(Key(top.kind, top.id));
        if (stack_.empty()) return;
        Entry& next = stack_.back();
        top.below.Apply(next.start, next.end);
        next.below = top.below.After(next.below);
    }
    void PopTo(size_t size) {
        while (stack_.size() > size) Pop();
    }

    // `replaced` bytes at `p` became `written`, where the innermost value
    // (and so every one) holds a byte of the escape there: an end behind
    // the replaced bytes moves with them, one inside them comes to the end
    // of what was written; a start inside the escape comes to `p`, as the
    // value reaching into it brought it and so what replaced it.
    void Changed(size_t p, size_t replaced, size_t written) {
        if (stack_.empty()) return;
        const Change change{int64_t(p), int64_t(p + replaced), int64_t(written) - int64_t(replaced)};
        Entry& top = stack_.back();
        change.Apply(top.start, top.end);
        top.below = change.After(top.below);
    }

private:
    // start -> min(start, startAtMost); end -> max(end, endAtLeast) + endShift.
    struct Change {
        int64_t startAtMost = INT64_MAX;
        int64_t endAtLeast = kNoFloor;
        int64_t endShift = 0;
        // This change after `first`.
        Change After(const Change& first) const {
            const int64_t floor =
                endAtLeast == kNoFloor ? first.endAtLeast : std::max(first.endAtLeast, endAtLeast - first.endShift);
            return {std::min(first.startAtMost, startAtMost), floor, first.endShift + endShift};
        }
        void Apply(int64_t& start, int64_t& end) const {
            start = std::min(start, startAtMost);
            end = std::max(end, endAtLeast) + endShift;
        }
    };
    static constexpr int64_t kNoFloor = -(int64_t{1} << 62);
    struct Entry {
        Kind kind;
        int32_t id;
        int64_t start, end;
        Change below;  // the changes made since the entry above it came
    };
    static uint64_t Key(Kind kind, int32_t id) { return uint64_t(kind) << 32 | uint32_t(id); }

    std::vector<Entry> stack_;
    std::unordered_set<uint64_t> held_;
};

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
    // Expands the escapes of `kinds` that begin at `from` or later and
    // before ends_[level], one kind after another: a kind's replacements
    // first expand those of the kinds before it in their values. `from`
    // comes back lowered where a value completed an escape before it.
    void Phases(std::span<const Kind> kinds, size_t& from, size_t level) {
        const size_t base = expanding_.Size();
        for (size_t k = 0; k < kinds.size() && !cut_; ++k) {
            // The values of the kind before were walked through.
            expanding_.PopTo(base);
            const std::string_view pattern = Pattern(kinds[k]);
            size_t at = from;
            for (size_t p; !cut_ && (p = text_.Find(pattern, at, ends_[level])) != std::string::npos;) {
                Passed(p, pattern.size());
                const Escape e = ReadEscape(kinds[k], text_.From(p), caller_);
                if (expanding_.Holds(kinds[k], e.id)) {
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
                expanding_.Push(kinds[k], e.id, p, p + value.size());
                at = p - std::min(p, back_);
                if (k > 0) {
                    ends_.push_back(p + value.size());
                    Phases(kinds.first(k), at, level + 1);
                    ends_.pop_back();
                }
                from = std::min(from, at);
            }
        }
        expanding_.PopTo(base);
    }

    // A game may show the text at every frame: each cut is said once a run.
    static void Say(const std::string& said) { ReportOnceToLogAndStderr(said, "vorn", said); }

    // The walk found an escape whose pattern takes `length` bytes at `p`:
    // the values it has left behind, and those that begin behind the
    // pattern (it came back to an escape that reaches into them), did not
    // bring it. One that holds any byte of the pattern did: a value that
    // completes an escape begun before it brings that escape too.
    void Passed(size_t p, size_t length) {
        while (!expanding_.Empty() && (expanding_.End() <= p || expanding_.Start() >= p + length)) expanding_.Pop();
    }

    // `replaced` bytes at `p` became `written`: the ends of the walk's
    // levels behind them move, and those inside them come to the end of
    // what was written; so do the values being expanded.
    void Moved(size_t p, size_t replaced, size_t written) {
        for (size_t& end : ends_) {
            if (end == std::string::npos || end <= p) continue;
            end = end >= p + replaced ? end - replaced + written : p + written;
        }
        expanding_.Changed(p, replaced, written);
    }

    EditText text_;
    Caller caller_;
    std::vector<size_t> ends_;
    ExpandingStack expanding_;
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
