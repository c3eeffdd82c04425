#include "midi_input_dispatch.h"

#include <algorithm>

#include "knob_automation.h"
#include "module_state.h"

namespace kelmora {
namespace {

constexpr int kPitchKeys = 13;
constexpr int kDownKey = -1;  // keys counted from selectBase
constexpr int kUpKey = 13;
constexpr int kAccentKey = 14;

// Handles every waiting message, each taken off the queue first. The count is read again before
// every message, so what arrives meanwhile is handled in the same call. A data byte above 127 is
// not MIDI: such a message would index past the controller map and the phrase memory.
template <class Handle>
void drainInput(Core& core, Handle handle) {
    MidiInputControl& in = core.midiIn;
    while (in.queueCount() > 0) {
        const MidiShortMessage message = in.currentMessage();
        in.discardCurrentMessage();
        if (message.data1 < 0x80 && message.data2 < 0x80) handle(message);
    }
}

// The knob that a mapped controller on the control channel moves; -1 for any other message.
int knobOf(const MidiConfig& c, const MidiShortMessage& message) {
    if (message.status != 0xB0 + c.controlChannel) return -1;
    const int k = c.ccMap[message.data1];
    return k >= 0 && k < kKnobs ? k : -1;
}

// The 0-based channel of a note-on; -1 for any other message.
int noteOnChannel(const MidiShortMessage& message) {
    return (message.status & 0xF0) == 0x90 ? message.status & 0x0F : -1;
}

bool isModuleChannel(const MidiConfig& c, int channel) {
    return std::ranges::find(c.channel, channel) != c.channel.end();
}

// Left for the caller to send and draw.
void moveKnob(Session& s, int k, uint8_t value, bool record) {
    s.perfRecord.knobValue[k] = value;
    s.automation.bKnobDirty[k] = true;
    if (record) recordKnob(s, k, value);
}

}  // namespace

void MIDIIn1_Message(Core& core) {
    Session& s = core.session;
    drainInput(core, [&core, &s](const MidiShortMessage& message) {
        if (const int k = knobOf(s.midiConfig, message); k >= 0) {
            if (!s.bSongMode || s.song.bSongRec) moveKnob(s, k, message.data2, s.bSongMode);
        } else if (const int channel = noteOnChannel(message); channel >= 0) {
            remoteNoteEdit(core, channel, message.data1, message.data2);
            remoteNoteSnapShot(core, message.data1, channel);
        }
    });
    for (int k = 0; k < kKnobs; ++k) {
        if (s.automation.bKnobDirty[k]) {
            core.panel.refreshKnob(k);
            s.automation.bKnobDirty[k] = false;
        }
    }
}

void ClockedMIDIMessage(Core& core) {
    Session& s = core.session;
    drainInput(core, [&core, &s](const MidiShortMessage& message) {
        // Song playback without recording follows the song alone.
        if (s.bSongMode && !s.song.bSongRec) return;
        const int channel = noteOnChannel(message);
        if (channel >= 0 && isModuleChannel(s.midiConfig, channel)) {
            remoteNoteSnapShot(core, message.data1, channel);
            remoteNoteEdit(core, channel, message.data1, message.data2);
        } else if (const int k = knobOf(s.midiConfig, message); k >= 0) {
            moveKnob(s, k, message.data2, s.song.bSongRec);
        }
    });
}

void remoteNoteSnapShot(Core& core, int note, int channel) {
    Session& s = core.session;
    if (channel != s.midiConfig.phraseChannel || note < 0 || note >= kPhraseSlots) return;
    if (s.perfRecord.learnMode != kFalse) {
        core.midiSetup.setMidiMessage(note, channel);
        return;
    }
    const PhraseSlot slot = s.perfRecord.phraseMem[note];
    if (slot.used == kFalse) return;
    for (int m = 0; m < kModules; ++m) {
        // A module the slot does not store keeps its selection.
        if (!isBankPatt(slot.bank[m], slot.patt[m])) continue;
        core.panel.bankClick(m, slot.bank[m]);
        core.panel.selPatt(m, slot.patt[m]);
        if (s.song.bSongRec) s.song.bBarChanged[m] = true;
    }
}

void remoteNoteEdit(Core& core, int channel, int note, int velocity) {
    if (velocity <= 0) return;
    const MidiConfig& c = core.session.midiConfig;
    PanelHooks& panel = core.panel;
    const int step = note - c.stepBase;
    const int key = note - c.selectBase;
    const bool isStep = step >= 0 && step < kSteps;
    if (channel == c.channel[2]) {
        if (isStep) {
            panel.step109click(step);
        } else if (key >= 0 && key < kDrumLanes) {
            panel.sel109Drum(key);
        }
        return;
    }
    const int m = channel == c.channel[0] ? 0 : channel == c.channel[1] ? 1 : -1;
    if (m < 0) return;
    if (isStep) {
        panel.step103Click(m, step);
    } else if (key >= 0 && key < kPitchKeys) {
        panel.set103Note(m, key);
    } else if (key == kAccentKey) {
        panel.accentClick(m);
    } else if (key == kDownKey) {
        panel.downClick(m);
    } else if (key == kUpKey) {
        panel.upClick(m);
    }
}

}  // namespace kelmora
