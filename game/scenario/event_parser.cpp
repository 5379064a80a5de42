/*
 * Turns the lines of one event text into a ScenarioEvent: start conditions first, then parallel
 * lists of code integers and texts. ParseLines feeds each line to a Parser, which splits it into
 * fields and hands it to Header until "条件終了" and to Body from then on. While parsing,
 * programCounter is the index of the newest code, which is how labels get their targets. Character
 * names are looked up during the parse, so their map must be filled beforehand.
 */
#include "game/scenario/event_parser.h"

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>
#include <string>
#include <string_view>

#include "game/core/base_utils.h"
#include "game/core/error_box.h"
#include "game/data/database.h"
#include "game/scenario/name_maps.h"
#include "game/scenario/scenario_files.h"
#include "game/scenario/scenario_line.h"
#include "game/scenario/scenario_parameters.h"
#include "game/scenario/scenario_services.h"
#include "media/media.h"
#include "platform/text/text.h"

namespace vorn {

namespace {

constexpr size_t kFileLineLimit = 511;

// Words and their values, converted to CP932 once.
class WordTable {
public:
    struct Entry {
        const char* utf8;
        int32_t value;
    };
    // The tables are function-local statics, so the conversion runs when a function first needs
    // its table and not once per line.
    WordTable(std::initializer_list<Entry> entries) {
        for (const Entry& e : entries) words_.emplace_back(text::Sjis(e.utf8), e.value);
    }
    int32_t Find(const std::string& word, int32_t otherwise) const {
        for (const auto& [known, value] : words_)
            if (known == word) return value;
        return otherwise;
    }

private:
    std::vector<std::pair<std::string, int32_t>> words_;
};

// The comparison words of "変数比較" and "条件分岐"; any other word (and "<>") is 0.
int32_t ComparisonOperator(const std::string& word) {
    static const WordTable kWords{{"以外", -5}, {"以上", 1}, {"以下", -1}, {"と同じ", 0}};
    return kWords.Find(word, 0);
}

enum HeaderWord { kOtherHeader, kName, kAppearance, kPlace, kHeaderEnd, kPeriod, kHistory, kCount, kCompare };
// Body words that need more than their code number.
enum BodyWord { kOtherBody, kSpeech, kChoiceShow, kChoiceAdd, kBranchWord };

const std::string& FullWidthAt() {
    static const std::string at = text::Sjis("＠");
    return at;
}

// Holds a reference to the event, which must outlive it. header_ turns false once and never back,
// and fields_ is overwritten by each Line call.
class Parser {
public:
    Parser(ScenarioEvent& event, bool ownFile, const std::string& file)
        : event_(event), ownFile_(ownFile), fileName_(file) {}

    // False once the parse is to stop ("EVENT_END" of a caller's file).
    bool Line(const std::string& line) {
        SplitScenarioLine(line, fields_);
        if (IsIgnoredScenarioLine(line, fields_)) return true;
        // A block of a caller's file ends here even without "条件終了", so
        // that the blocks after it stay the caller's.
        if (!ownFile_ && fields_[0] == "EVENT_END") return false;
        if (header_) {
            Header();
            return true;
        }
        Body();
        return true;
    }

private:
    // Field n (1-based); "" beyond the fifteenth.
    const std::string& Field(int n) const {
        // A static, because Field returns a reference that must stay valid after the call.
        static const std::string kNone;
        return n >= 1 && n <= kScenarioFieldCount ? fields_[size_t(n - 1)] : kNone;
    }
    // Valid only after AddScenarioCondition: with lastConditionIndex at -1 the cast would give a
    // huge index.
    size_t Last() const { return size_t(event_.lastConditionIndex); }

    void Header() {
        static const WordTable kWords{{"イベント名", kName}, {"出現名", kAppearance}, {"出現位置", kPlace},
                                      {"条件終了", kHeaderEnd}, {"期間", kPeriod},       {"イベント", kHistory},
                                      {"発生回数", kCount},     {"変数比較", kCompare}};
        switch (kWords.Find(Field(1), kOtherHeader)) {
            case kName: event_.eventName = Field(2); break;
            case kAppearance: event_.appearanceName = Field(2); break;
            case kPlace: event_.appearancePlace = Field(2); break;
            // In the body the same word ends a branch, so the header has to be over before Body
            // sees it.
            case kHeaderEnd: header_ = false; break;
            case kPeriod: Period(); break;
            case kHistory: EventHistory(); break;
            case kCount:
                AddScenarioCondition(event_);
                event_.conditionKinds[Last()] = kScenarioOccurrences;
                event_.conditionValues[Last()] = LeadingNumber(Field(2));
                event_.conditionOperators[Last()] = -1;
                break;
            case kCompare: VariableComparison(); break;
            default:
                // An unknown word drops all conditions gathered so far, not just its own line. The
                // header stays open, and the next condition starts again at index 0.
                event_.conditionKinds.clear();
                event_.conditionValues.clear();
                event_.conditionOperators.clear();
                event_.conditionTexts.clear();
                event_.lastConditionIndex = -1;
                ShowErrorBox(fileName_, text::Sjis("以下の条件文は存在しません"), Field(1));
        }
    }

    // "p/q/r": parts not read count 0.
    static void ReadDate(const std::string& field, int32_t parts[3]) {
        parts[0] = parts[1] = parts[2] = 0;
        std::string_view rest = field;
        size_t used = 0;
        parts[0] = LeadingNumber(rest, &used);
        // The first part is the leading number of the first word only.
        rest.remove_prefix(rest.find('/') == std::string_view::npos ? rest.size() : rest.find('/'));
        for (int i = 1; i < 3; ++i) {
            if (rest.empty() || rest[0] != '/') return;
            rest.remove_prefix(1);
            parts[i] = LeadingNumber(rest, &used);
            if (used == 0) return;
            rest.remove_prefix(used);
        }
    }

    void Period() {
        int32_t first[3], last[3];
        ReadDate(Field(2), first);
        ReadDate(Field(3), last);
        AddScenarioCondition(event_);
        event_.conditionKinds[Last()] = kScenarioPeriod;
        event_.conditionValues[Last()] = PackScenarioDate(first[0], first[1], first[2]);
        // Without an end date one condition with operator 0 remains. With one, the period becomes
        // two conditions, the start with -1 and the end with 1: "2020/4/1" and "2020/4/30" store
        // 20200401 and 20200430.
        if (last[0] == 0 && last[1] == 0 && last[2] == 0) return;
        event_.conditionOperators[Last()] = -1;
        AddScenarioCondition(event_);
        event_.conditionKinds[Last()] = kScenarioPeriod;
        event_.conditionValues[Last()] = PackScenarioDate(last[0], last[1], last[2]);
        event_.conditionOperators[Last()] = 1;
    }

    void EventHistory() {
        static const WordTable kUnits{{"日以後", 11}, {"日以前", 9}, {"日後", 10}, {"回以上", 21},
                                      {"", 21},       {"回", 20},    {"回以下", 19}};
        AddScenarioCondition(event_);
        event_.conditionKinds[Last()] = kScenarioEventHistory;
        event_.conditionTexts[Last()] = Field(2);
        // A missing number counts as 1.
        event_.conditionValues[Last()] = Field(3).empty() ? 1 : LeadingNumber(Field(3));
        // A unit not in the table is taken as 10, like "日後".
        event_.conditionOperators[Last()] = kUnits.Find(Field(4), 10);
    }

    void VariableComparison() {
        AddScenarioCondition(event_);
        if (SjisFind(Field(2), "$") == std::string::npos) {
            ShowErrorBox(text::Sjis("【エラー】変数比較の2つめの値は$から始まるパラメータのみです"), Field(2), "");
            return;
        }
        const size_t at = Last();
        event_.conditionKinds[at] = ResolveScenarioParameter(event_, Field(2));
        const bool valueIsParameter = SjisFind(Field(3), "$") != std::string::npos;
        // A string read that does not give kDbErrorText marks the left side as a string variable.
        // The right side is then kept as text, and the value only tells whether it is a parameter
        // (1) or a literal (0). Otherwise the value is the resolved parameter or the number
        // itself.
        if (ScenarioReadStringVariable(event_.conditionKinds[at]) != kDbErrorText) {
            event_.conditionValues[at] = valueIsParameter ? 1 : 0;
            event_.conditionTexts[at] = Field(3);
        } else {
            event_.conditionValues[at] =
                valueIsParameter ? ResolveScenarioParameter(event_, Field(3)) : LeadingNumber(Field(3));
        }
        event_.conditionOperators[at] = ComparisonOperator(Field(4));
    }

    // Appends an empty code and makes it the current one.
    void NewCode(int32_t code) {
        // Both lists grow together, so one index addresses a code's integers and its texts.
        event_.codeInts.emplace_back();
        event_.codeTexts.emplace_back();
        event_.programCounter = int32_t(event_.codeInts.size()) - 1;
        // Code 0, an unknown word, leaves the integer list empty but still takes up an index.
        if (code != 0) Ints().push_back(code);
    }
    std::vector<int32_t>& Ints() { return event_.codeInts.back(); }
    std::vector<std::string>& Texts() { return event_.codeTexts.back(); }

    void Body() {
        static const WordTable kSpecial{
            {"＠", kSpeech}, {"選択肢実行", kChoiceShow}, {"選択肢追加", kChoiceAdd}, {"条件分岐", kBranchWord}};
        static const WordTable kSimple{{"選択肢初期化", kScenarioChoiceInit}, {"ラベル", kScenarioLabel},
                                       {"ジャンプ", kScenarioJump},           {"条件以外", kScenarioBranchElse},
                                       {"条件終了", kScenarioBranchEnd},      {"イベント終了", kScenarioEventEnd},
                                       {"イベント消滅", kScenarioEventVanish}};
        switch (kSpecial.Find(Field(1), kOtherBody)) {
            case kSpeech:
                NewCode(kScenarioMessage);
                Message();
                return;
            case kChoiceShow:
                // One line becomes two codes, so code indexes do not follow line counts.
                NewCode(kScenarioChoiceShow);
                NewCode(kScenarioChoiceJump);
                return;
            case kChoiceAdd:
                NewCode(kScenarioChoiceAdd);
                ChoiceAdd();
                return;
            case kBranchWord:
                NewCode(kScenarioBranch);
                Branch();
                return;
            default: break;
        }
        const int32_t code = kSimple.Find(Field(1), 0);
        NewCode(code);
        if (code == kScenarioChoiceInit) event_.choiceLabels.clear();
        // The target is the label's own code. In a body of "選択肢実行", a message and a label, the
        // first line takes codes 0 and 1 and the message 2, so the label maps to 3. A label given
        // twice keeps the later index.
        if (code == kScenarioLabel) event_.labels[Field(2)] = event_.programCounter;
        if (code == kScenarioJump) Texts().push_back(Field(2));
    }

    // Gives the code the integers 1, character row and face flag, and one text. Field 2 is a name,
    // optionally followed by a separator and a face word: "A＠あきれ@x" gives name "A", face "あきれ" and
    // flag 1. Without a separator the face is empty and the flag 0.
    void Message() {
        const std::string& who = Field(2);
        size_t cut = SjisFind(who, FullWidthAt());
        size_t width = FullWidthAt().size();
        // "@" is 0x40, which can also be the second byte of a CP932 character, so a plain byte
        // search could cut a character in half.
        const size_t ascii = SjisFind(who, "@");
        // npos is the largest size_t, so an absent separator loses the comparison and the nearer
        // one decides the cut and its width.
        if (ascii < cut) cut = ascii, width = 1;
        const std::string name = who.substr(0, cut);
        std::string face = cut == std::string::npos ? std::string() : who.substr(cut + width);
        // The face word ends at the next separator.
        face = face.substr(0, std::min(SjisFind(face, FullWidthAt()), SjisFind(face, "@")));
        const ScenarioNameMap& map = CharacterIndexMap();
        const auto found = map.find(name);
        if (found == map.end()) {
            ShowErrorBox(CutSjisText(FormatText(text::Sjis("ファイル %s [%d行目]"), fileName_.c_str(),
                                                event_.lineNumber),
                                     kFileLineLimit),
                         text::Sjis("指定された顔グラフィックが存在しません。"),
                         text::Sjis("キャラ追加が正常に行われているかどうか、指定が間違ってないかご確認下さい"));
            // Differs from the -1 and -2 that the map holds for "なし" and "中央". Two integers are
            // pushed either way, so the code keeps its shape.
            Ints().push_back(-10);
            Ints().push_back(0);
        } else {
            Ints().push_back(found->second);
            static const std::string kAkire = text::Sjis("あきれ");
            Ints().push_back(face == kAkire ? 1 : 0);
        }
        Texts().push_back(TypedLineBreaks(Field(3)));
    }

    void ChoiceAdd() {
        static const WordTable kLocks{{"ロック", 1}, {"ロック解除", 2}, {"WILL", 4}};
        Ints().push_back(kLocks.Find(Field(4), 0));
        // Read during the parse, so the variable's value at that moment decides which text is
        // stored. 0 to 10 select fields 5 to 15, the last of a line; any other value gives an
        // empty text.
        const int32_t variant = ScenarioReadVariable(kScenarioChoiceVariantVariable);
        Texts().push_back(Field(2));
        Texts().push_back(variant >= 0 && variant <= 10 ? Field(5 + variant) : std::string());
        event_.choiceLabels.push_back(Field(3));
    }

    // The integers are 30, 1, then a left side and an operator per comparison with a connector in
    // between; the right sides go into the texts. Fields "$a", "5", "以上", "かつ", "$b", "3", "以下"
    // give 30, 1, ID of $a, 1, 100, ID of $b, -1 and the texts "5" and "3".
    void Branch() {
        Ints().push_back(1);
        for (int i = 2;; i += 4) {
            Ints().push_back(ResolveScenarioParameter(event_, Field(i)));
            Texts().push_back(Field(i + 1));
            Ints().push_back(ComparisonOperator(Field(i + 2)));
            static const WordTable kConnectors{{"かつ", kScenarioAnd}, {"または", kScenarioOr}};
            const int32_t connector = kConnectors.Find(Field(i + 3), 0);
            // A further comparison needs its operator word within the line.
            if (connector == 0 || i + 6 > kScenarioFieldCount) return;
            // Pushed only when another comparison follows, so the list cannot end in a connector.
            // i takes 2, 6 and 10; at 10 the test sees 16 > 15, so a line holds at most three
            // comparisons.
            Ints().push_back(connector);
        }
    }

    ScenarioEvent& event_;
    const bool ownFile_;
    std::string fileName_;
    bool header_ = true;
    ScenarioFields fields_;
};

// The event starts afresh, keeping its path, list kind and dungeon index.
void StartAfresh(ScenarioEvent& event) {
    // The assignment below would reset the index to -1.
    const int32_t dungeonEventIndex = event.dungeonEventIndex;
    event = ScenarioEvent(event.path, event.listKind);
    event.dungeonEventIndex = dungeonEventIndex;
}

void ParseLines(ScenarioEvent& event, ScenarioLineReader& lines, bool ownFile) {
    event.lineNumber = lines.linesRead();
    event.lastConditionIndex = -1;
    event.programCounter = -1;
    // Stands until an "イベント名" line replaces it.
    event.eventName = event.path;
    Parser parser(event, ownFile, lines.file());
    std::string line;
    while (FileReadEof(lines.stream()) == 0) {
        // Counted before the line is parsed, because Message prints it in its error box.
        ++event.lineNumber;
        if (!lines.Read(line)) break;
        if (!parser.Line(line)) break;
    }
    event.programCounter = kScenarioNotStarted;
}

}  // namespace

bool ParseScenarioEvent(ScenarioEvent& event, StreamHandle stream, const ScenarioBlockPlace& place) {
    if (stream != 0) {
        ScenarioLineReader lines(stream, place.file, kScenarioLineBuffer, place.linesBefore);
        return ParseScenarioEvent(event, lines);
    }
    StartAfresh(event);
    const std::string file = "Data\\" + event.path;
    stream = OpenScenarioFile(event.path);
    if (stream == 0) {
        ShowErrorBox(text::Sjis("エラー：以下の公式シナリオファイルが存在しません"), file, "");
        event.programCounter = kScenarioNotStarted;
        return true;
    }
    ScenarioLineReader lines(stream, file);
    ParseLines(event, lines, true);
    // Only the stream opened here is closed; one passed in by the caller stays open.
    FileReadClose(stream);
    return true;
}

bool ParseScenarioEvent(ScenarioEvent& event, ScenarioLineReader& callersFile) {
    StartAfresh(event);
    ParseLines(event, callersFile, false);
    return true;
}

}  // namespace vorn
