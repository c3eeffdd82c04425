/*
 * Default captions, the quote and line-end check, and the storing of captions: each goes to the
 * session and to its knob's panel title before the files are written once.
 */
#include "knob_captions.h"

#include "config_save.h"
#include "core/defaults.h"

namespace kelmora {

bool captionAllowed(std::string_view caption) {
    return caption.find_first_of("\"\r\n") == std::string_view::npos;
}

KnobCaptions defaultKnobCaptions() {
    KnobCaptions captions;
    for (int k = 0; k < kKnobs; ++k) captions[k] = defaultKnobLabel(k);
    return captions;
}

void storeKnobCaptions(Core& core, const KnobCaptions& captions) {
    for (int k = 0; k < kKnobs; ++k) {
        core.session.knobLabel[k] = captions[k];
        core.panel.setUserTitle(k, core.session.knobLabel[k]);
    }
    saveGlobalConfigOrWarn(core);
}

}  // namespace kelmora
