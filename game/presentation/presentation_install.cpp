/*
 * Lets the game core reach text expansion, message fonts, window images and picture restoring
 * through one service object. The object keeps no state: its calls go on to free functions, to the
 * shared font set or to the picture service. Both message calls end in the same expansion function
 * and differ in the arguments they fix.
 */
#include "game/presentation/presentation_install.h"

#include "game/core/game_services.h"
#include "game/presentation/escape_text.h"
#include "game/presentation/font_set.h"
#include "game/presentation/message_window_screen.h"

namespace vorn {
namespace {

class CodedTextPresentation : public PresentationServices {
public:
    std::string ExpandMessageText(const std::string& text, int32_t mapEvent, int32_t commonEvent, int32_t map,
                                  bool valuesOnly, bool firstLine) override {
        return vorn::ExpandMessageText(text, mapEvent, commonEvent, map, valuesOnly, false, {}, {}, firstLine);
    }
    std::string ExpandWrappedMessageText(const std::string& text, int32_t mapEvent, int32_t commonEvent,
                                         int32_t map, const std::string& prefix,
                                         const std::string& suffix) override {
        // Fixes valuesOnly to false and firstLine to true, and passes the prefix and suffix that
        // the plain call leaves empty.
        return vorn::ExpandMessageText(text, mapEvent, commonEvent, map, false, true, prefix, suffix, true);
    }
    std::string RestoreEscapeText(const std::string& text) override { return vorn::RestoreEscapeText(text); }
    void SetupMessageFonts() override { MessageFonts().SetupMessageFonts(); }
    void ClearFontCache() override { MessageFonts().ClearFontCache(); }
    void LoadIconList() override { MessageFonts().LoadIconList(); }
    void LoadChoiceWindowImages() override { vorn::LoadChoiceWindowImages(); }
    void LoadMessageWindowImage() override { vorn::LoadMessageWindowImage(); }
    // Goes through the picture service, so that must be installed before the first call.
    void RePictureControl() override { Services().pictures->RestorePictureImages(); }
};

}  // namespace

void InstallPresentationServices() { Services().presentation = std::make_unique<CodedTextPresentation>(); }

}  // namespace vorn
