#pragma once

#include "core.h"

namespace kelmora {

// The program's work for one 16th step while playing, after the engine link has stored the song
// position and the module steps the engine reported: in song mode the next bar is queued (or a
// pattern chosen while recording carried into it) and the position and the knob automation
// advance; in both modes MIDI input is polled once, the step lamps move, the knobs that MIDI
// moved are sent, the bar readout shows the coming bar and a tempo change re-times the clock.
// Lamp and knob redraws give way to the draw budget; sending and recording never do. Never lets
// the message loop run, so ticks never overlap; bClockUsed is set while it runs. A StopPlay asked
// for during the tick comes when the tick is done.
void ProcessTick(Core& core);

// Handles the MIDI input waiting, once. While song playback runs without recording, controllers
// on the control channel are kept out of the input queue, so the knobs follow the automation.
void pollMidiInput(Core& core);

// After a tempo change while playing: the clock re-timed to the new step length and the draw
// budget set to half of it.
void retimeAfterTempoChange(Core& core);

// The play button calls it right after setPlayTimer has started the clock, so that the first
// step is processed at once, before any step message of the engine.
void BeginTicking(Core& core);

}  // namespace kelmora
