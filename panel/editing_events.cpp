#include <algorithm>
#include <string>

#include "core/module_state.h"
#include "performance_panel.h"
#include "rounding.h"

// The mouse on the editing controls: keys, step buttons, accent and octave buttons, voice
// buttons and step lamps, bank buttons, and the drags of the pattern digits and the loop and
// patch readouts. The second click of a double click repeats a click's edit, so that every
// click counts as one press.

namespace kelmora {
namespace {

using enum Control;

constexpr int32_t kDigitTravel = 1100;  // pixels over patterns 0..7
constexpr int32_t kLoopTravel = 900;    // twips over lengths 1..16
constexpr int32_t kPatchTravel = 1800;  // twips over patches -1..127
constexpr const char* kNoPatch = "NONE";

// The bass line whose key, step button or bank button c is, or -1.
int moduleOf(Control c) {
    switch (c) {
        case sel103AButton:
        case step103A:
        case bank103A:
            return 0;
        case sel103BButton:
        case step103B:
        case bank103B:
            return 1;
        case bank109:
            return 2;
        default:
            return -1;
    }
}

}  // namespace

bool PerformancePanel::editClick(Control c, int index, bool doubleClick) {
    const bool songMode = session_.bSongMode;
    int edited = -1;  // the module a single click makes the edited one
    switch (c) {
        // Song mode leaves the steps as they are, recording or not.
        case sel103AButton:
        case sel103BButton:
            if (!songMode) set103Note(moduleOf(c), index);
            edited = moduleOf(c);
            break;
        case accent:
            if (!songMode) accentClick(index);
            edited = index;
            break;
        case down:
            if (!songMode) downClick(index);
            edited = index;
            break;
        case up:
            if (!songMode) upClick(index);
            edited = index;
            break;
        // Choosing the same step or voice twice changes nothing.
        case step103A:
        case step103B:
            if (doubleClick) return true;
            step103Click(moduleOf(c), index);
            edited = moduleOf(c);
            break;
        case sel109:
            if (doubleClick) return true;
            sel109Drum(index);
            edited = 2;
            break;
        case step109LED:
            if (songMode) {
                showStoredHit(index);  // the lamp goes back to the stored hit
            } else {
                step109click(index);
            }
            edited = 2;
            break;
        case bank103A:
        case bank103B:
        case bank109:
            if (doubleClick) return true;
            bankClick(moduleOf(c), index);
            edited = moduleOf(c);
            break;
        default:
            return false;
    }
    if (!doubleClick) setEditSel(edited);
    return true;
}

int32_t PerformancePanel::readoutY(const PanelMouse& mouse) const {
    return static_cast<int32_t>(nearest(static_cast<double>(mouse.y) * view_.twipsPerPixelY()));
}

bool PerformancePanel::dragMouseDown(Control c, int index, const PanelMouse& mouse) {
    const Session& s = session_;
    switch (c) {
        case DigitPatt: {
            const int m = index / 2;
            setEditSel(m);
            const ModuleState state = moduleState(session_.perfRecord, m);
            const uint8_t start = s.bPlaying ? state.nextPatt : state.currPatt;
            keyer.initKey(static_cast<int32_t>(nearest(mouse.y)), kDigitTravel, 0, 7, start);
            drag_ = DragStart{c, index};
            return true;
        }
        case LoopPt:
            setEditSel(index);
            keyer.initKey(readoutY(mouse), kLoopTravel, 1, 16,
                          static_cast<int16_t>(numberShown(view_.text(LoopPt, index))));
            drag_ = DragStart{c, index};
            return true;
        case PatchID: {
            if (s.bSongMode) return true;
            setEditSel(index);
            const std::string shown = view_.text(PatchID, index);
            const int start = shown == kNoPatch ? -1 : numberShown(shown);
            keyer.initKey(readoutY(mouse), kPatchTravel, -1, 127, static_cast<int16_t>(start));
            drag_ = DragStart{c, index};
            return true;
        }
        // The note readouts only show.
        case Offset109:
            setEditSel(2);
            return true;
        default:
            return false;
    }
}

bool PerformancePanel::dragMouseMove(Control c, int index, const PanelMouse& mouse) {
    if (c != DigitPatt && c != LoopPt && c != PatchID) return false;
    if (!dragging(c, index, mouse)) return true;
    if (c == DigitPatt) {
        digitDragTo(index, mouse);
    } else if (c == LoopPt) {
        view_.setText(LoopPt, index, std::to_string(keyer.moveKey(readoutY(mouse))));
    } else if (!session_.bSongMode) {
        const int16_t patch = keyer.moveKey(readoutY(mouse));
        view_.setText(PatchID, index, patch == -1 ? kNoPatch : std::to_string(patch));
    }
    return true;
}

void PerformancePanel::digitDragTo(int i, const PanelMouse& mouse) {
    selPatt(i / 2, keyer.moveKey(static_cast<int32_t>(nearest(mouse.y))));
    // A choice written to the record or the song is a change to save.
    if (!session_.bSongMode || session_.song.bSongRec) session_.bDirty = true;
}

bool PerformancePanel::dragMouseUp(Control c, int index, const PanelMouse& mouse) {
    Session& s = session_;
    if (c != DigitPatt && c != LoopPt && c != PatchID) return false;
    // A release ends only the drag its own press started.
    if (!drag_ || drag_->control != c || drag_->index != index) return true;
    switch (c) {
        case DigitPatt:
            digitDragTo(index, mouse);
            return true;
        case LoopPt:
            // The drag only showed the length; the pattern takes it now, held within range.
            editLoop(index, numberShown(view_.text(LoopPt, index)) - keyer.kDefault);
            s.bDirty = true;
            return true;
        case PatchID: {
            if (s.bSongMode) return true;
            const std::string shown = view_.text(PatchID, index);
            Module103& module = s.perfRecord.m103[index];
            const int bank = std::min<int>(module.currBank, 3);
            const int patt = std::min<int>(module.currPatt, 7);
            int16_t& patch = module.pattern[patternIndex(bank, patt)].patch;
            patch = static_cast<int16_t>(shown == kNoPatch ? -1 : numberShown(shown));
            s.bDirty = true;
            engine_.Set103Patch32(index, bank, patt, patch);
            return true;
        }
        default:
            return false;
    }
}

}  // namespace kelmora
