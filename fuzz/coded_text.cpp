// Feeds arbitrary bytes to the escape expansion and the text box walk: the
// input expanded (its tail also as string variable 1, which it may name), the
// result and the raw input walked as coded text, measuring and drawing. No
// read may pass the end of a text, and the restored text holds no
// argument-less code sequence any more.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz/support/quiet_presentation.h"
#include "game/core/error_box.h"
#include "game/core/variable_store.h"
#include "game/presentation/coded_text.h"
#include "game/presentation/escape_text.h"
#include "game/presentation/text_box.h"
#include "tests/support/quiet_services.h"

namespace {

void Walk(const std::string& coded) {
    using namespace vorn;
    TextBox box(3, 4);
    box.pendingText = coded;
    int w = 0, h = 0;
    box.MeasureText(w, h);
    for (int frame = 0; frame < 4; ++frame) {
        box.AdvanceTypewriter();
        box.RenderTextBox(true, frame % 2 ? 1.0 : 1.5, 1.0);
        if (box.walkIndex < 0 || size_t(box.walkIndex) > box.text.size()) std::abort();
        box.keyWait = false;
    }
    box.choiceMode = true;
    box.RenderTextBox(false, 1.0, 1.0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vorn;
    static bool once = [] {
        test::FillEmptyServicesQuietly();
        SetPresentationMedia(std::make_unique<fuzz::QuietPresentation>());
        SetErrorBoxSink([](const std::string&, const std::string&, const std::string&) {});
        return true;
    }();
    (void)once;
    if (size > 4096) return 0;
    const std::string input(reinterpret_cast<const char*>(data), size);
    Variables() = VariableStore();
    Variables().WriteStringVariable(3000001, input.substr(input.size() / 2));
    const std::string coded = ExpandMessageText(input, 1, 2, 3, false, true, "<", "\\!", true);
    Walk(coded);
    Walk(input);
    const std::string restored = RestoreEscapeText(coded);
    for (size_t i = 0; i < restored.size();) {
        if (restored[i] != kCodeLead) {
            ++i;
            continue;
        }
        const CodeSequence s = ReadCodeSequence(restored, i);
        if (s.length == 0 || i + s.length > restored.size()) std::abort();
        if (s.complete && CodeArgumentBytes(s.code) == 0) {
            switch (s.code) {
                case kCodeBackslash: case kCodeEdgeOn: case kCodeEdgeOff: case kCodeShowAll:
                case kCodeTypewriter: case kCodeShortPause: case kCodeKeyWait: case kCodeCloseWithoutKey:
                    std::abort();
                default: break;
            }
        }
        i += s.length;
    }
    return 0;
}
