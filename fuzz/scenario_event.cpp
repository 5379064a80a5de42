// Feeds arbitrary bytes to the event-file parser, once as a file of its own
// and once as a block of a caller's file. First byte: the choice variant.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz/support/scratch.h"
#include "game/core/error_box.h"
#include "game/data/database.h"
#include "game/scenario/event_parser.h"
#include "game/scenario/name_maps.h"
#include "game/scenario/scenario_services.h"
#include "media/media.h"
#include "platform/text/text.h"

namespace {

using namespace vorn;

// Set from the first input byte before each parse. It is a global because the services installed
// once in SetUp read it through a captureless lambda.
int32_t variant = 0;

// The static initializer does this work once per process. The working directory must change first,
// since the target later opens "Data\\e.txt" by a relative path.
void SetUp() {
    static const bool done = [] {
        const std::string& folder = fuzz::ScratchFolder("scenario");
        if (::chdir(folder.c_str()) != 0) std::abort();
        std::filesystem::create_directories(folder + "/Data");
        SetErrorBoxSink([](const std::string&, const std::string&, const std::string&) {});
        // Other integer ids read 0. Odd string ids give "s" and even ones the database error text,
        // so both kinds of answer reach the parser.
        SetScenarioServices({[](int32_t id) { return id == kScenarioChoiceVariantVariable ? variant : 0; },
                             [](int32_t id) { return id % 2 ? std::string("s") : std::string(kDbErrorText); },
                             {},
                             {},
                             {}});
        CharacterIndexMap() = {{text::Sjis("主人公"), 0}, {"A", 1}, {text::Sjis("なし"), -1}, {text::Sjis("中央"), -2}};
        return true;
    }();
    (void)done;
}

// Aborts unless the condition lists run in parallel and the last index matches them: no conditions
// give -1, three give 2.
void Check(const ScenarioEvent& e) {
    const size_t conditions = e.conditionKinds.size();
    if (e.conditionValues.size() != conditions || e.conditionOperators.size() != conditions ||
        e.conditionTexts.size() != conditions || e.lastConditionIndex != int32_t(conditions) - 1)
        std::abort();
    if (e.programCounter != kScenarioNotStarted || e.codeInts.size() != e.codeTexts.size()) std::abort();
    // The sign is tested before the cast to size_t, so a negative index cannot pass as a huge one.
    for (const auto& [name, index] : e.labels)
        if (index < 0 || size_t(index) >= e.codeInts.size() || e.codeInts[size_t(index)] != std::vector<int32_t>{90})
            std::abort();
    for (size_t i = 0; i < e.codeInts.size(); ++i) {
        const std::vector<int32_t>& ints = e.codeInts[i];
        if (ints.empty()) continue;
        // Every operand the runner reads is there.
        if (ints[0] == kScenarioMessage && (ints.size() != 3 || e.codeTexts[i].size() != 1)) std::abort();
        if (ints[0] == kScenarioChoiceAdd && (ints.size() != 2 || e.codeTexts[i].size() != 2)) std::abort();
        // One kind plus three integers per text: 4 integers need 1 text, 7 need 2. The minimum of
        // 4 rejects a lone kind, which the remainder test would accept.
        if (ints[0] == kScenarioBranch &&
            (ints.size() < 4 || (ints.size() - 1) % 3 != 0 || e.codeTexts[i].size() != (ints.size() - 1) / 3))
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    SetUp();
    // Maps the byte to -2 through 11: 0 gives -2, 13 gives 11, and 14 wraps to -2.
    variant = int32_t(data[0] % 14) - 2;
    fuzz::WriteScratchFile(fuzz::ScratchFolder("scenario") + "/Data/e.txt", data + 1, size - 1);

    ScenarioEvent own("e.txt", 0);
    ParseScenarioEvent(own, 0);
    Check(own);

    StreamHandle stream = FileReadOpen("Data\\e.txt", 0);
    if (stream == 0) std::abort();
    ScenarioEvent block("e.txt_0", 0);
    ParseScenarioEvent(block, stream);
    Check(block);
    // The stream stays open and usable behind the block.
    while (FileReadEof(stream) == 0) {
        char line[512];
        // A failed read ends the loop even if the end of the file is never reported.
        if (FileReadLine(line, sizeof line, stream) < 0) break;
    }
    FileReadClose(stream);
    return 0;
}
