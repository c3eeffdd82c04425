/*
 * Converts between the stored MIDI output settings and the Midi Output dialog's texts. On OK each
 * box is limited, rounded and stored. The controllers, channels, base notes and velocities are
 * passed on to the engine before the configuration files are written.
 */
#include "midi_output_map.h"

#include <algorithm>

#include "box_numbers.h"
#include "config_save.h"
#include "core/midi_config.h"

namespace kelmora {

MidiOutputBoxes midiOutputBoxes(const MidiConfig& c) {
    MidiOutputBoxes boxes;
    for (int k = 0; k < kKnobs; ++k) boxes.newMapping[k] = plainNumber(c.ccNumber[k]);
    for (int v = 0; v < kDrumVoices; ++v) boxes.noteNum[v] = plainNumber(c.drumNoteDefault[v]);
    for (int m = 0; m < kModules; ++m) boxes.chan[m] = numberWithBlank(c.channel[m] + 1);
    for (int m = 0; m < 2; ++m) {
        boxes.offset[m] = plainNumber(c.noteOffset[m]);
        boxes.vel[m] = plainNumber(c.velocity[m]);
    }
    return boxes;
}

void storeMidiOutputBoxes(Core& core, MidiOutputBoxes& boxes) {
    MidiConfig& c = core.session.midiConfig;
    Engine& engine = core.engine;
    const MidiOutputBoxes opened = midiOutputBoxes(c);
    for (int k = 0; k < kKnobs; ++k) {
        std::string& text = boxes.newMapping[k];
        if (const auto number = wholeBoxNumber(text)) {
            clampBox(text, *number, -1, 127);
        } else {
            // Restored from the stored controller rather than the opened text; either way the next
            // line reads a number.
            text = numberWithBlank(c.ccNumber[k]);
        }
        c.ccNumber[k] = roundedField<int16_t>(*wholeBoxNumber(text));
        // Each knob's controller goes to the engine as soon as it is stored.
        engine.DefineController32(k, c.ccNumber[k]);
    }
    for (int v = 0; v < kDrumVoices; ++v) {
        // Limited without showing the limit in the box.
        const double note = std::clamp(boxValue(boxes.noteNum[v], opened.noteNum[v]), 0.0, 127.0);
        c.drumNoteDefault[v] = roundedField<uint8_t>(note);
    }
    for (int m = 0; m < kModules; ++m) {
        // A box of 1..16 is stored as 0..15: "16" stores 15, while "0" is limited to 1 and stores
        // 0.
        c.channel[m] =
            roundedField<uint8_t>(limitedBoxValue(boxes.chan[m], opened.chan[m], 1, 16) - 1);
    }
    engine.Set103Chan32(0, c.channel[0]);
    engine.Set103Chan32(1, c.channel[1]);
    engine.Set109Chan32(2, c.channel[2]);
    // The velocity boxes are limited first, their values stored after the base notes.
    std::array<double, 2> velocity{};
    for (int m = 0; m < 2; ++m) velocity[m] = limitedBoxValue(boxes.vel[m], opened.vel[m], 0, 127);
    for (int m = 0; m < 2; ++m) {
        c.noteOffset[m] = roundedField<uint8_t>(
            limitedBoxValue(boxes.offset[m], opened.offset[m], 0, kHighestBaseNote));
    }
    engine.Set103NoteOffset32(0, c.noteOffset[0]);
    engine.Set103NoteOffset32(1, c.noteOffset[1]);
    // The velocities are rounded only now, from the values limited above: "200" was limited to
    // 127.
    for (int m = 0; m < 2; ++m) c.velocity[m] = roundedField<uint8_t>(velocity[m]);
    engine.Set103Vel32(0, c.velocity[0]);
    engine.Set103Vel32(1, c.velocity[1]);
    saveGlobalConfigOrWarn(core);
}

}  // namespace kelmora
