#pragma once

#include <cstdint>
#include <string>

#include "core/core.h"
#include "core/event_pump.h"

// The program's own account of one 16th step: each module's current step turned into MIDI sent
// at once through the program's output, program changes at pattern starts, the steps advanced,
// queued patterns taken at pattern ends and, in song mode, the bars and the knob automation
// followed. No playback path runs it; playback is the engine's. What a step sends follows the
// engine's step rules (step_renderer.h), except that a bass note ends only when the next step's
// pitch, rest or note, differs from it.

namespace kelmora {

// The diagnostics window's members the renderer touches; nothing shows it.
struct DebugWindow {
    std::string Label1;
    int16_t maxVal = 0;   // the longest tick seen, ms
    int16_t maxVal1 = 0;  // the longest display update seen, ms
    // Its "Reset" button.
    void Reset() {
        maxVal = 0;
        maxVal1 = 0;
    }
};

// The note-on of step `step` of bass line m's current pattern, if the step is a note whose
// pitch lies in 0..127; its velocity is the module's Accent knob on an accented step (the
// module's velocity when that knob is at 0).
void play103Note(Core& core, int m, int step);
// The drum messages of step `step` of the 109's current pattern.
void play109All(Core& core, int step);
// A program change, sent at once, when program > -1.
void sendPatchChange(Core& core, int channel, int program);

class DirectStepRenderer {
public:
    // `sinceLastTick` and `displayWatch` are the renderer's own stopwatches: the time from tick
    // to tick and the time of the song display updates.
    DirectStepRenderer(Core& core, CStopWatch& sinceLastTick, CStopWatch& displayWatch);

    // One step: plays moduleStep of each module and leaves there the step to play next.
    void OldProcessTick();

    const DebugWindow& debugWindow() const { return debug_; }
    DebugWindow& debugWindow() { return debug_; }

private:
    void endChangedBassNotes();
    void followSongBar();
    void prepareLastNotes();
    void playBassLine(int m);
    void showStepLamps();
    int32_t showSongPosition();
    void takeQueuedPatterns();
    void redrawDirtyKnobs();
    void showDebugLine(int32_t sinceLast, int32_t own, int32_t display);

    Core& core_;
    CStopWatch& sinceLastTick_;
    CStopWatch& displayWatch_;
    DebugWindow debug_;
};

}  // namespace kelmora
