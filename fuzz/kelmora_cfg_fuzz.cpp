/*
 * Reads a MIDI configuration from arbitrary bytes over an in-range starting configuration and
 * aborts when any field comes out of its range or the result no longer writes to the fixed record
 * size, so the fuzzer reports that input.
 */
#include <cstdlib>

#include "core/config_files.h"
#include "core/record_bytes.h"

// Whatever the file holds, the configuration read from it stays within its ranges.

namespace {

using namespace kelmora;

bool within(int value, int low, int high) {
    return value >= low && value <= high;
}

template <class T, std::size_t N>
bool within(const std::array<T, N>& values, int low, int high) {
    for (T value : values) {
        if (!within(value, low, high)) return false;
    }
    return true;
}

bool keyMapValid(const MidiConfig& c) {
    for (const KeyMapEntry& e : c.keyMap) {
        // An entry is valid with module -1..2 and pattern 0..7, or as the unset pair -1, -1; any
        // other combination fails.
        if (!within(e.module, -1, 2) || !within(e.patt, 0, 7)) {
            if (e.module != -1 || e.patt != -1) return false;
        }
    }
    return true;
}

MidiConfig inRangeConfig() {
    MidiConfig c;
    // Puts the fields the checks bound into their ranges, so a file that leaves them unchanged
    // passes.
    c.selectBase = 60;
    c.ccNumber.fill(-1);
    c.ccMap.fill(-1);
    return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // Built once and used as the base of every run.
    static const MidiConfig current = inRangeConfig();
    const MidiConfig c = midiConfigFromFile(current, {data, size});
    bool valid = within(c.ccMap, -1, kKnobs - 1) && keyMapValid(c) && within(c.channel, 0, 15) &&
                 within(c.controlChannel, 0, 15) && within(c.phraseChannel, 0, 15) &&
                 within(c.drumNoteDefault, 0, 127) && within(c.noteOffset, 0, 127) &&
                 within(c.velocity, 0, 127) && within(c.accentNote, 0, 127) &&
                 within(c.downNote, 0, 127) && within(c.upNote, 0, 127) &&
                 within(c.ccNumber, -1, 127) && within(c.selectBase, 1, 115) &&
                 within(c.stepBase, 0, 111) && within(c.syncOffset, -4, 4) &&
                 midiConfigBytes(c).size() == kMidiConfigBytes;
    if (!valid) std::abort();
    return 0;
}
