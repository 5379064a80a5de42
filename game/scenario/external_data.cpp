/*
 * Reads the data tables and reports on their rows; of what is read only headerSeen is kept in the
 * record. ReadExternalDataFile splits each row and picks a checker by file.kind, and the checkers
 * pass their own texts to CheckLine, which does the work. A row counts as a header when its first
 * field is the kind's header word.
 */
#include "game/scenario/external_data.h"

#include <array>

#include "game/core/error_box.h"
#include "game/core/message_box.h"
#include "game/scenario/scenario_files.h"
#include "media/media.h"
#include "platform/text/text.h"

namespace vorn {

namespace {

// What tells the checkers apart (UTF-8; the game sees CP932).
struct CheckerTexts {
    const char* headerWord;
    const char* caption;
    const char* headerMessage;
    const char* badRowMessage;
};

constexpr CheckerTexts kCharacterTexts{"キャラ名", "CharaName",
                                       "キャラデータは、以下の指定でなく最初に「キャラ名」を指定してください",
                                       "以下のキャラデータ指定方法は存在しません。"};
constexpr CheckerTexts kCircleTexts{"サークル名", "CharaName",
                                    "サークルデータは、以下の指定でなく最初に「キャラ名」を指定してください",
                                    "以下のキャラデータ指定方法は存在しません。"};
constexpr CheckerTexts kHomeTexts{"ホーム名", "CharaName",
                                  "ホームデータは、以下の指定でなく最初に「キャラ名」を指定してください",
                                  "以下のホームデータ指定方法は存在しません。"};
constexpr CheckerTexts kEventPositionTexts{
    "位置名", "EvPosition", "イベント位置データは、以下の指定でなく最初に「キャラ名」を指定してください",
    "以下のイベント位置データ指定方法は存在しません。"};
constexpr CheckerTexts kTrainingTexts{"コマンド名", "Training",
                                      "育成コマンドデータは、以下の指定でなく最初に「キャラ名」を指定してください",
                                      "以下の育成コマンドデータ指定方法は存在しません。"};

// Indexed by kind, as is kCheckers in ReadExternalDataFile, so both need the same order: 2 is
// "Circle" here and CheckCircleDataLine there.
constexpr std::array<const char*, kExternalDataKinds> kFolderNames{"CharaData", "School",     "Circle",
                                                                   "Home",      "EvPosition", "Training"};

// Only two first fields are accepted: the header word and "ここに指定名！". Each header row shows its
// second field in a message box. A row that comes before the header can raise two boxes, one for
// the missing header and one for the unknown word.
void CheckLine(ExternalDataFile& file, const ScenarioFields& fields, const CheckerTexts& texts) {
    if (fields[0] == text::Utf8ToCp932(texts.headerWord)) {
        ShowMessageBox(fields[1], texts.caption, MessageBoxButtons::Ok);
        file.headerSeen = 1;
        return;
    }
    if (file.headerSeen == -1) ShowErrorBox(file.path, text::Utf8ToCp932(texts.headerMessage), fields[0]);
    if (fields[0] == text::Sjis("ここに指定名！")) return;
    ShowErrorBox(file.path, text::Utf8ToCp932(texts.badRowMessage), fields[0]);
}

}  // namespace

const char* ExternalDataFolderName(int32_t kind) {
    return kind >= 0 && kind < kExternalDataKinds ? kFolderNames[size_t(kind)] : nullptr;
}

void ExternalDataFile::CheckCharacterDataLine(const ScenarioFields& fields) { CheckLine(*this, fields, kCharacterTexts); }
void ExternalDataFile::CheckCircleDataLine(const ScenarioFields& fields) { CheckLine(*this, fields, kCircleTexts); }
void ExternalDataFile::CheckHomeDataLine(const ScenarioFields& fields) { CheckLine(*this, fields, kHomeTexts); }
void ExternalDataFile::CheckEventPositionDataLine(const ScenarioFields& fields) {
    CheckLine(*this, fields, kEventPositionTexts);
}
void ExternalDataFile::CheckTrainingDataLine(const ScenarioFields& fields) { CheckLine(*this, fields, kTrainingTexts); }

// headerSeen is not reset here, so a record that is read again starts with its header already
// seen.
void ReadExternalDataFile(ExternalDataFile& file) {
    using Checker = void (ExternalDataFile::*)(const ScenarioFields&);
    // Schools go through the character checker.
    static constexpr std::array<Checker, kExternalDataKinds> kCheckers{
        &ExternalDataFile::CheckCharacterDataLine, &ExternalDataFile::CheckCharacterDataLine,
        &ExternalDataFile::CheckCircleDataLine,    &ExternalDataFile::CheckHomeDataLine,
        &ExternalDataFile::CheckEventPositionDataLine, &ExternalDataFile::CheckTrainingDataLine};
    const StreamHandle stream = OpenScenarioFile(file.path);
    // 0 also comes back when the path itself does not resolve under "Data".
    if (stream == 0) {
        ShowErrorBox(text::Sjis("エラー：以下の公式外部データが存在しません"), "Data\\" + file.path, "");
        return;
    }
    ScenarioLineReader lines(stream, "Data\\" + file.path, kExternalDataLineBuffer);
    std::string line;
    ScenarioFields fields;
    while (FileReadEof(stream) == 0) {
        // A failed read leaves the loop, not the function, so the stream is still closed.
        if (!lines.Read(line)) break;
        SplitScenarioLine(line, fields);
        // Skipped before the checker, which would report such rows as unknown.
        if (fields[0].empty() || fields[0] == "<>") continue;
        // An unknown kind has no checker: its rows are read and dropped.
        if (file.kind < 0 || file.kind >= kExternalDataKinds) continue;
        (file.*kCheckers[size_t(file.kind)])(fields);
    }
    FileReadClose(stream);
}

}  // namespace vorn
