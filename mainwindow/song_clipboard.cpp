/*
 * Implements song-mode copy and paste of a run of bars. copySongBars parses the bar count and
 * records the module, start bar and each bar's bank and pattern in the song copy buffer. It
 * optionally adds those bars' knob automation and enables Paste. pasteSongBars writes the buffer
 * into the edited module from the current bar, only when the module kinds match, cut at the song's
 * end. It then refreshes the song position and the automation. A copyKnobLast of 0 marks a buffer
 * without knobs.
 */
#include "song_clipboard.h"

#include <algorithm>

#include "core/knob_automation.h"
#include "core/module_state.h"
#include "core/song_position.h"
#include "midisetup/box_numbers.h"

namespace kelmora {
namespace {

constexpr const char* kModuleNames[kModules] = {"103A", "103B", "109"};

// copyKnobs gets copyBars × kStepsPerBar steps, and copyKnobLast is the last step index. For
// example, 2 bars of 16 steps would give 31.
void copyAutomation(Session& s, SongCopyBuffer& clip, int m) {
    const ModuleKnobs knobs = moduleKnobs(m);
    clip.copyKnobLast = kStepsPerBar * s.song.copyBars - 1;
    clip.copyKnobs.assign(static_cast<std::size_t>(clip.copyKnobLast) + 1, {});
    const int32_t first = kStepsPerBar * clip.copyStartBar;
    for (int32_t step = 0; step <= clip.copyKnobLast; ++step) {
        for (int l = 0; l < knobs.count; ++l) {
            clip.copyKnobs[step][l] = s.automation.knobAutomation.at(first + step, knobs.first + l);
        }
    }
}

}  // namespace

std::string copyPatternCaption(int editSel) {
    return std::string("Copy Pattern [") + kModuleNames[editSel] + "]";
}

std::string startingAtBarText(int32_t songTick) {
    return "[ Starting at Bar:" + numberWithBlank(barOf(songTick) + 1) + "  ]";
}

std::optional<std::string> copySongBars(Core& core, std::string_view countText, bool withKnobs) {
    const std::optional<double> count = wholeBoxNumber(countText);
    if (!count) return std::nullopt;
    Session& s = core.session;
    SongCopyBuffer& clip = s.songClip;
    const int m = s.editSel;
    clip.copyModule = static_cast<int16_t>(m);
    clip.copyStartBar = barOf(s.song.songTick);
    // The count is kept inside the song. Starting at bar index kBars − 3, a count of 10 becomes 3.
    s.song.copyBars = roundedInRange(*count, 1, kBars - clip.copyStartBar);
    for (int32_t i = 0; i < s.song.copyBars; ++i) {
        const SongCell& cell = s.song.songTable[m][clip.copyStartBar + i];
        clip.copyPatt[i].bank = cell.bank;
        clip.copyPatt[i].patt = cell.patt;
    }
    s.song.bCopyFull = true;
    core.mainWindow.setPasteEnabled(true);
    std::string status = std::string("SONG COPY: ( ") + kModuleNames[m] + " Patterns ";
    if (withKnobs) {
        status += "and knobs ";
        copyAutomation(s, clip, m);
    } else {
        // A single empty step with copyKnobLast 0 tells pasteSongBars that no knobs were copied.
        clip.copyKnobs.assign(1, {});
        clip.copyKnobLast = 0;
    }
    return status + ") from BAR " + numberWithBlank(clip.copyStartBar + 1) + " thru " +
           numberWithBlank(clip.copyStartBar + s.song.copyBars) + " .";
}

void pasteSongBars(Core& core) {
    Session& s = core.session;
    SongCopyBuffer& clip = s.songClip;
    s.bDirty = true;
    const int m = s.editSel;
    const int32_t target = barOf(s.song.songTick);
    // copyStartBar now holds the paste target, no longer the bar the copy came from.
    clip.copyStartBar = target;
    // Bars past the song's end are dropped: pasting 4 bars at bar index kBars − 2 writes 2.
    const int32_t bars = std::min(s.song.copyBars, kBars - target);
    // When the kinds differ, neither bars nor knobs are written. The document is still marked
    // changed, and updateKnobAutomation still runs when knobs were copied.
    const bool sameKind = sameModuleKind(m, clip.copyModule);
    if (sameKind) {
        for (int32_t i = 0; i < bars; ++i) {
            SongCell& cell = s.song.songTable[m][target + i];
            cell.bank = clip.copyPatt[i].bank;
            cell.patt = clip.copyPatt[i].patt;
        }
        // A paste may run while the song plays, and the engine meets the new bars as it plays
        // them: the queued pattern and the step stay.
        showSongAtPosition(core, m, QueuedPattern::Kept, ModuleStep::Kept);
    }
    // A copy made without knobs ends here.
    if (clip.copyKnobLast == 0) return;
    if (sameKind) {
        const ModuleKnobs knobs = moduleKnobs(m);
        // The automation ends with the song, as the bars do.
        const int32_t first = kStepsPerBar * target;
        // This caps the step count at the song's last step. If the paste starts kStepsPerBar steps
        // before the end, at most kStepsPerBar steps are written.
        const int32_t last = std::min(clip.copyKnobLast, kSongSteps - 1 - first);
        for (int32_t step = 0; step <= last; ++step) {
            for (int l = 0; l < knobs.count; ++l) {
                s.automation.knobAutomation.at(first + step, knobs.first + l) =
                    clip.copyKnobs[step][l];
            }
        }
    }
    updateKnobAutomation(core, s.song.bSongRec);
}

}  // namespace kelmora
