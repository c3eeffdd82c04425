#pragma once

// What the core calls of the MIDI-file export while the export replays the song.

namespace kelmora {

class MidiExportHooks {
public:
    virtual ~MidiExportHooks() = default;
    // Writes knob k's current value as a control change into the export file.
    virtual void midiKnobUpdateMIDExp(int k) = 0;
};

}  // namespace kelmora
