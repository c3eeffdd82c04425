#pragma once

#include "core.h"

// What incoming MIDI does: mapped controllers on the control channel move knobs (and are
// recorded into the song while song recording is armed), note-ons on a module's channel edit
// that module through the panel's own edit operations, note-ons on the phrase channel teach or
// recall the phrase memory. Each message is taken off the input queue before it is acted on;
// whatever is not acted on, malformed messages included, is dropped.

namespace kelmora {

// The input's message event, while stopped: handles every waiting message, then redraws and
// sends each knob that moved, once, with its last value. In song mode without recording,
// controllers change nothing; notes still edit and recall.
void MIDIIn1_Message(Core& core);

// Once per step while playing, from the tick: handles every waiting message, leaving the knobs
// that moved for the tick to send and draw. In song mode without recording everything is
// dropped; otherwise a note reaches the phrase memory only when its channel is also a module's.
void ClockedMIDIMessage(Core& core);

// A note-on on the phrase channel: in learn mode the phrase memorizer shows the note's slot;
// otherwise the slot's stored banks and patterns are chosen (and marked for the song while
// recording). Other channels, and notes outside 0..127, change nothing.
void remoteNoteSnapShot(Core& core, int note, int channel);

// A note-on with a velocity above 0 on a module's channel edits that module: 16 step keys from
// stepBase, then the keys from selectBase (103: 13 pitch keys, octave down just below, octave up
// and accent just above; 109: 8 voice keys). Where both ranges hold a note the step key wins.
void remoteNoteEdit(Core& core, int channel, int note, int velocity);

}  // namespace kelmora
