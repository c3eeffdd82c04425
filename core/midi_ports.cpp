#include "midi_ports.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace kelmora {
namespace {

constexpr char kMidiWarning[] =
    "Warning: Can't open selected MIDI Device(s) or No MIDI Device(s) Selected.\n"
    "MIDI has been disabled.  Select Midi Devices from Midi Setup.";
constexpr char kMidiLostWarning[] =
    "Warning: MIDI has been disconnected.\n"
    "Press Play or select Midi Devices from Midi Setup to connect again.";

// Drops every status, then lets the timing clock and active sensing through.
void closeInputFilter(MidiInputControl& in) {
    constexpr std::array<uint8_t, 8> kKinds{0x90, 0x80, 0xB0, 0xA0, 0xC0, 0xE0, 0xF0, 0xD0};
    for (int c = 0; c < 16; ++c) {
        for (uint8_t kind : kKinds) in.setStatusFilter(static_cast<uint8_t>(kind + c), true);
    }
    in.setStatusFilter(0xFE, false);
    in.setStatusFilter(0xF8, false);
}

// Where the device that the stored index chose is listed now: JACK's lists change order as
// clients come and go. -1 when it has gone; an index outside the lists read at start-up is taken
// as it is.
template <typename Control>
int32_t deviceNow(const Control& control, const std::vector<std::string>& listed, int16_t device) {
    if (device < 0 || static_cast<std::size_t>(device) >= listed.size()) return device;
    const int count = control.deviceCount();
    for (int i = 0; i < count; ++i) {
        if (control.deviceName(i) == listed[static_cast<std::size_t>(device)]) return i;
    }
    return -1;
}

}  // namespace

void sendNoteOn(Core& core, int16_t channel, int16_t note, int16_t velocity) {
    core.midiOut.sendShortMessage(static_cast<uint8_t>(0x90 + channel), static_cast<uint8_t>(note),
                                  static_cast<uint8_t>(velocity));
}

bool openMidiPorts(Core& core) {
    Session& s = core.session;
    const MidiConfig& c = s.midiConfig;
    MidiInputControl& in = core.midiIn;
    const int32_t sync = deviceNow(core.midiOut, s.midiOutNames, c.syncDevice);
    const int32_t out = deviceNow(core.midiOut, s.midiOutNames, c.outDevice);
    const int32_t input = deviceNow(in, s.midiInNames, c.inDevice);
    // No input or sync device is a choice; no output device, or a chosen device that does not
    // open (or is gone), disables MIDI.
    const bool syncOpened = core.engine.OpenSyncPort32(sync) != 0;
    const bool syncReady = c.syncDevice < 0 || (syncOpened && sync >= 0);
    const bool midiReady = core.engine.OpenMidiPort32(out) != 0 && out >= 0;
    // The program's own notes go to the sequencer port's device.
    core.midiOut.selectSendDevice(out);
    core.engine.SetSyncOffset32(c.syncOffset);
    if (core.midiOut.outputReady() > 0) closeInputFilter(in);
    if (!in.isOpen() && input >= 0) in.open(input);
    if (in.isOpen()) {
        for (uint8_t channel : c.channel) in.setStatusFilter(0x90 + channel, false);
        in.setStatusFilter(0x90 + c.phraseChannel, false);
        in.setStatusFilter(0xB0 + c.controlChannel, false);
        in.startDelivery();
    }
    const bool inputReady = in.isOpen() || c.inDevice < 0;
    const bool open = syncReady && midiReady && inputReady;
    s.bMidiReopen = !open;
    if (open) {
        sendNoteOn(core, 15, 1, 0);
        core.pump.yield();
    } else {
        core.mainWindow.showMessageBox(kMidiWarning);
    }
    return open;
}

void closeMidiPorts(Core& core) {
    core.engine.CloseMidiPort32();
    core.engine.CloseSyncPort32();
    core.midiOut.selectSendDevice(-1);
    if (core.midiIn.isOpen()) core.midiIn.close();
}

void loadMidiDeviceLists(Core& core) {
    MidiConfig& c = core.session.midiConfig;
    MidiSetupHooks& setup = core.midiSetup;
    for (MidiSetupList list :
         {MidiSetupList::ComboMidiIn, MidiSetupList::ComboMidiOut, MidiSetupList::ComboSyncOut}) {
        setup.clearList(list);
        setup.addListEntry(list, kNoDeviceEntry);
    }
    Session& s = core.session;
    s.midiInNames.clear();
    s.midiOutNames.clear();
    const int inputs = core.midiIn.deviceCount();
    for (int i = 0; i < inputs; ++i) {
        s.midiInNames.push_back(core.midiIn.deviceName(i));
        setup.addListEntry(MidiSetupList::ComboMidiIn, s.midiInNames.back());
    }
    const int outputs = core.midiOut.deviceCount();
    for (int i = 0; i < outputs; ++i) {
        s.midiOutNames.push_back(core.midiOut.deviceName(i));
        setup.addListEntry(MidiSetupList::ComboMidiOut, s.midiOutNames.back());
        setup.addListEntry(MidiSetupList::ComboSyncOut, s.midiOutNames.back());
    }
    c.outDevice = deviceInRange(c.outDevice, outputs);
    setup.selectListEntry(MidiSetupList::ComboMidiOut, listEntryOfDevice(c.outDevice));
    c.syncDevice = deviceInRange(c.syncDevice, outputs);
    setup.selectListEntry(MidiSetupList::ComboSyncOut, listEntryOfDevice(c.syncDevice));
    c.inDevice = deviceInRange(c.inDevice, inputs);
    setup.selectListEntry(MidiSetupList::ComboMidiIn, listEntryOfDevice(c.inDevice));
}

int16_t deviceInRange(int16_t device, int count) {
    if (device < -1) return -1;
    return device < count ? device : static_cast<int16_t>(count - 1);
}

void MidiInit(Core& core) {
    closeMidiPorts(core);
    if (openMidiPorts(core)) {
        closeMidiPorts(core);
        openMidiPorts(core);
    }
    PanelHooks& panel = core.panel;
    panel.refresh103Patt(0);
    panel.refresh103Patt(1);
    panel.refresh109Patt(core.session.perfRecord.m109.selDrum);
    for (int k = 0; k < kKnobs; ++k) panel.midiKnobUpdate(k);
    panel.refreshTempo();
    panel.StopPlay();
}

void reopenMidiPortsForPlay(Core& core) {
    const Session& s = core.session;
    // MIDI left off by choice plays as it is.
    if (s.midiConfig.outDevice < 0) return;
    if (!s.bMidiReopen && core.midiOut.devicesConnected()) return;
    closeMidiPorts(core);
    openMidiPorts(core);
}

void midiConnectionLost(Core& core) {
    Session& s = core.session;
    if (s.bPlaying) core.panel.StopPlay();
    // The system tells of each loss once. Nothing to tell when no device was chosen.
    if (s.midiConfig.outDevice < 0) return;
    s.bMidiReopen = true;
    core.mainWindow.showMessageBox(kMidiLostWarning);
}

void MidiMsgEnable(Core& core, bool enable) {
    MidiInputControl& in = core.midiIn;
    in.stopDelivery();
    while (in.queueCount() > 0) {
        in.discardCurrentMessage();
        core.pump.yield();
    }
    in.setMessageEvents(enable);
    // A song played without recording leaves the control channel's controllers dropped.
    if (enable) in.setStatusFilter(0xB0 + core.session.midiConfig.controlChannel, false);
    in.startDelivery();
}

void killSlidingNotes(Core& core) {
    const Session& s = core.session;
    for (int m = 0; m < 2; ++m) {
        if (s.slideNote[m] > 0) sendNoteOn(core, s.perfRecord.m103[m].channel, s.slideNote[m], 0);
    }
}

}  // namespace kelmora
