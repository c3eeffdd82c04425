/*
 * Converts between the stored MIDI input settings and the Midi Input dialog's texts. Storing reads
 * each knob box as a controller 0..127 and rebuilds the controller-to-knob map from scratch. When
 * two knobs name the same controller, the whole entry is rejected and the old map is restored.
 * Otherwise the channels and bases are limited and stored afterwards. The input filter is called
 * with drop true on the channels as stored before and with false on those stored after.
 */
#include "midi_input_map.h"

#include "box_numbers.h"
#include "config_save.h"

namespace kelmora {
namespace {

// The note-on statuses of the module and phrase channels and the control channel's control
// changes: the messages the dispatch acts on.
void setInputFilter(Core& core, bool drop) {
    const MidiConfig& c = core.session.midiConfig;
    MidiInputControl& in = core.midiIn;
    for (uint8_t channel : c.channel)
        in.setStatusFilter(static_cast<uint8_t>(0x90 + channel), drop);
    in.setStatusFilter(static_cast<uint8_t>(0x90 + c.phraseChannel), drop);
    in.setStatusFilter(static_cast<uint8_t>(0xB0 + c.controlChannel), drop);
}

// The controller that drove knob k in `map` (the highest, if several did), "0" when none did.
std::string controllerText(const std::array<int16_t, kControllers>& map, int k) {
    // Ascending search, so the last match is the highest controller; a knob no controller maps to
    // keeps 0.
    int shown = 0;
    for (int cc = 0; cc < kControllers; ++cc) {
        if (map[cc] == k) shown = cc;
    }
    return plainNumber(shown);
}

// A channel box 1..16 as the 0-based channel it stores.
uint8_t channelOf(std::string& text, const std::string& opened) {
    // The limit comes before the minus one, so "99" gives 16 and stores 15.
    return roundedField<uint8_t>(limitedBoxValue(text, opened, 1, 16) - 1);
}

int16_t baseOf(std::string& text, const std::string& opened, int low, int high) {
    return roundedField<int16_t>(limitedBoxValue(text, opened, low, high));
}

}  // namespace

MidiInputBoxes midiInputBoxes(const MidiConfig& c) {
    MidiInputBoxes boxes;
    for (int k = 0; k < kKnobs; ++k) boxes.newMapping[k] = controllerText(c.ccMap, k);
    boxes.chan = numberWithBlank(c.controlChannel + 1);
    boxes.pOff = {numberWithBlank(c.selectBase), numberWithBlank(c.stepBase)};
    boxes.pTriggChan = numberWithBlank(c.phraseChannel + 1);
    return boxes;
}

MidiInputResult storeMidiInputBoxes(Core& core, MidiInputBoxes& boxes) {
    MidiConfig& c = core.session.midiConfig;
    const MidiInputBoxes opened = midiInputBoxes(c);
    setInputFilter(core, true);
    const std::array<int16_t, kControllers> previous = c.ccMap;
    // Every controller not named by a box ends mapped to -1; previous is kept to undo this on a
    // duplicate.
    c.ccMap.fill(-1);
    std::array<int, kKnobs> controller{};
    for (int k = 0; k < kKnobs; ++k) {
        std::string& text = boxes.newMapping[k];
        if (const auto number = wholeBoxNumber(text)) {
            clampBox(text, *number, 0, 127);
        } else {
            text = opened.newMapping[k];
        }
        // The text here is always a number: either the box, limited to 0..127 (so "200" becomes
        // "127"), or the opened text.
        controller[k] = roundHalfEven(*wholeBoxNumber(text));
        // By value: "12" and "12.0" name one controller.
        for (int j = 0; j < k; ++j) {
            if (controller[j] != controller[k]) continue;
            c.ccMap = previous;
            setInputFilter(core, false);
            return MidiInputResult::DuplicateController;
        }
        c.ccMap[controller[k]] = static_cast<int16_t>(k);
    }
    c.controlChannel = channelOf(boxes.chan, opened.chan);
    c.selectBase = baseOf(boxes.pOff[0], opened.pOff[0], 1, 115);
    c.stepBase = baseOf(boxes.pOff[1], opened.pOff[1], 0, 111);
    c.phraseChannel = channelOf(boxes.pTriggChan, opened.pTriggChan);
    setInputFilter(core, false);
    saveGlobalConfigOrWarn(core);
    return MidiInputResult::Stored;
}

}  // namespace kelmora
