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

// The device a stored number chooses: its name in the list read at start-up; empty for none, and
// while the lists hold no device at all.
std::string chosenName(const std::vector<std::string>& listed, int16_t device) {
    const bool inList = device >= 0 && static_cast<std::size_t>(device) < listed.size();
    return inList ? listed[static_cast<std::size_t>(device)] : std::string{};
}

// Each opens one chosen device, by its name, in place of what it had open; true when it is open.
bool openSyncPort(Core& core, const std::string& sync) {
    return core.engine.OpenSyncPort32(sync) != 0 && !sync.empty();
}

bool openSequencerPort(Core& core, const std::string& out) {
    const bool opened = core.engine.OpenMidiPort32(out) != 0 && !out.empty();
    // The program's own notes go to the sequencer port's device.
    core.midiOut.selectSendDevice(opened ? out : std::string{});
    return opened;
}

bool openInputDevice(Core& core, const std::string& input) {
    return !input.empty() && core.midiIn.open(input);
}

// Lets through what the program handles, then starts delivery.
void startInput(Core& core) {
    MidiInputControl& in = core.midiIn;
    const MidiConfig& c = core.session.midiConfig;
    for (uint8_t channel : c.channel) in.setStatusFilter(0x90 + channel, false);
    in.setStatusFilter(0x90 + c.phraseChannel, false);
    in.setStatusFilter(0xB0 + c.controlChannel, false);
    in.startDelivery();
}

uint8_t chosenDevices(const MidiConfig& c) {
    return static_cast<uint8_t>((c.syncDevice >= 0 ? kSyncDeviceBit : 0) | kOutDeviceBit |
                                (c.inDevice >= 0 ? kInDeviceBit : 0));
}

// Notes which of `devices` did not open; the user is warned unless each of them was told of
// before: one warning per failure.
void noteUnopened(Core& core, uint8_t devices, uint8_t unopened) {
    Session& s = core.session;
    const bool told = (unopened & ~s.midiUnopened) == 0;
    s.midiUnopened = static_cast<uint8_t>((s.midiUnopened & ~devices) | unopened);
    if (!told) core.mainWindow.showMessageBox(kMidiWarning);
}

}  // namespace

void readDeviceListsOnceListed(Core& core) {
    const Session& s = core.session;
    if (!s.midiOutNames.empty() || !s.midiInNames.empty()) return;
    if (core.midiOut.deviceCount() > 0 || core.midiIn.deviceCount() > 0) loadMidiDeviceLists(core);
}

void sendNoteOn(Core& core, int16_t channel, int16_t note, int16_t velocity) {
    core.midiOut.sendShortMessage(static_cast<uint8_t>(0x90 + channel), static_cast<uint8_t>(note),
                                  static_cast<uint8_t>(velocity));
}

bool openMidiPorts(Core& core) {
    readDeviceListsOnceListed(core);
    const Session& s = core.session;
    const MidiConfig& c = s.midiConfig;
    MidiInputControl& in = core.midiIn;
    // No input or sync device is a choice; no output device, or a chosen device that does not
    // open (or is gone), disables MIDI.
    const bool syncReady =
        openSyncPort(core, chosenName(s.midiOutNames, c.syncDevice)) || c.syncDevice < 0;
    const bool midiReady = openSequencerPort(core, chosenName(s.midiOutNames, c.outDevice));
    core.engine.SetSyncOffset32(c.syncOffset);
    if (core.midiOut.outputReady() > 0) closeInputFilter(in);
    if (!in.isOpen()) openInputDevice(core, chosenName(s.midiInNames, c.inDevice));
    if (in.isOpen()) startInput(core);
    const bool inputReady = in.isOpen() || c.inDevice < 0;
    const auto unopened =
        static_cast<uint8_t>((syncReady ? 0 : kSyncDeviceBit) | (midiReady ? 0 : kOutDeviceBit) |
                             (inputReady ? 0 : kInDeviceBit));
    noteUnopened(core, kSyncDeviceBit | kOutDeviceBit | kInDeviceBit, unopened);
    if (unopened == 0) {
        sendNoteOn(core, 15, 1, 0);
        core.pump.yield();
    }
    return unopened == 0;
}

void reopenMidiInput(Core& core) {
    const Session& s = core.session;
    MidiInputControl& in = core.midiIn;
    if (in.isOpen() || s.midiConfig.inDevice < 0) return;
    const bool opened = openInputDevice(core, chosenName(s.midiInNames, s.midiConfig.inDevice));
    if (opened) in.startDelivery();
    noteUnopened(core, kInDeviceBit, opened ? 0 : kInDeviceBit);
}

void closeMidiPorts(Core& core) {
    core.engine.CloseMidiPort32();
    core.engine.CloseSyncPort32();
    core.midiOut.selectSendDevice({});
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
    bringChosenDevicesIntoLists(s);
    setup.selectListEntry(MidiSetupList::ComboMidiOut, listEntryOfDevice(c.outDevice));
    setup.selectListEntry(MidiSetupList::ComboSyncOut, listEntryOfDevice(c.syncDevice));
    setup.selectListEntry(MidiSetupList::ComboMidiIn, listEntryOfDevice(c.inDevice));
}

int16_t deviceInRange(int16_t device, int count, bool anyListed) {
    if (device < -1) return -1;
    // No device at all is a passing state (no JACK server yet), not a machine without devices.
    if (!anyListed) return device;
    return device < count ? device : static_cast<int16_t>(count - 1);
}

void bringChosenDevicesIntoLists(Session& s) {
    MidiConfig& c = s.midiConfig;
    const auto outputs = static_cast<int>(s.midiOutNames.size());
    const auto inputs = static_cast<int>(s.midiInNames.size());
    const bool anyListed = outputs > 0 || inputs > 0;
    c.outDevice = deviceInRange(c.outDevice, outputs, anyListed);
    c.syncDevice = deviceInRange(c.syncDevice, outputs, anyListed);
    c.inDevice = deviceInRange(c.inDevice, inputs, anyListed);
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
    if (s.midiUnopened == 0 && core.midiOut.devicesConnected()) return;
    closeMidiPorts(core);
    openMidiPorts(core);
}

void openAppearedMidiDevices(Core& core) {
    Session& s = core.session;
    const uint8_t wanted = s.midiUnopened;
    if (wanted == 0) return;
    readDeviceListsOnceListed(core);
    const MidiConfig& c = s.midiConfig;
    uint8_t opened = 0;
    if ((wanted & kSyncDeviceBit) != 0 &&
        openSyncPort(core, chosenName(s.midiOutNames, c.syncDevice))) {
        opened |= kSyncDeviceBit;
    }
    if ((wanted & kOutDeviceBit) != 0 &&
        openSequencerPort(core, chosenName(s.midiOutNames, c.outDevice))) {
        opened |= kOutDeviceBit;
    }
    if ((wanted & kInDeviceBit) != 0 &&
        openInputDevice(core, chosenName(s.midiInNames, c.inDevice))) {
        startInput(core);
        opened |= kInDeviceBit;
    }
    s.midiUnopened &= static_cast<uint8_t>(~opened);
}

void midiConnectionLost(Core& core) {
    Session& s = core.session;
    if (s.bPlaying) core.panel.StopPlay();
    // The system tells of each loss once. Nothing to tell when no device was chosen.
    if (s.midiConfig.outDevice < 0) return;
    s.midiUnopened = chosenDevices(s.midiConfig);
    ++s.midiLosses;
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
