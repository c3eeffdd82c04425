#include "midi_ports.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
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

// The device a stored number chooses while the lists are kept: its name there; empty for none,
// and while the lists are not kept yet (a stored number may name another device then).
std::string chosenName(const Session& s, const std::vector<std::string>& listed, int16_t device) {
    const bool inList = device >= 0 && static_cast<std::size_t>(device) < listed.size();
    return s.midiListsKept && inList ? listed[static_cast<std::size_t>(device)] : std::string{};
}

// The name the chosen device is listed under now by `control`, which the opening takes; empty
// when it is not listed, so that nothing is tried, no connection and no opening handed to the
// engine, for a device that is not there. `chosen`: the run's devices of that list.
template <typename Control>
std::string presentName(const Session& s, const std::vector<std::string>& kept, int16_t device,
                        std::initializer_list<int16_t> chosen, const Control& control) {
    const std::string name = chosenName(s, kept, device);
    if (name.empty()) return {};
    std::vector<std::string> chosenNames;
    for (int16_t d : chosen) chosenNames.push_back(chosenName(s, kept, d));
    return control.listedName(name, kept, chosenNames);
}

std::string presentOutput(Core& core, int16_t device) {
    const Session& s = core.session;
    const MidiConfig& c = s.midiConfig;
    return presentName(s, s.midiOutNames, device, {c.outDevice, c.syncDevice}, core.midiOut);
}

std::string presentInput(Core& core) {
    const Session& s = core.session;
    const int16_t input = s.midiConfig.inDevice;
    return presentName(s, s.midiInNames, input, {input}, core.midiIn);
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

// Lets through what the program handles, then starts delivery. Everything else is dropped first
// when an output device is present, whichever opening opened the input.
void filterInput(Core& core) {
    MidiInputControl& in = core.midiIn;
    const MidiConfig& c = core.session.midiConfig;
    if (core.midiOut.outputReady() > 0) closeInputFilter(in);
    for (uint8_t channel : c.channel) in.setStatusFilter(0x90 + channel, false);
    in.setStatusFilter(0x90 + c.phraseChannel, false);
    in.setStatusFilter(0xB0 + c.controlChannel, false);
    in.startDelivery();
}

// The one way the chosen input opens: by the name it is listed under now, delivering what the
// program handles. True when it is open.
bool openChosenInput(Core& core) {
    const std::string input = presentInput(core);
    if (input.empty() || !core.midiIn.open(input)) return false;
    filterInput(core);
    return true;
}

// Both lists from one look each; nothing when the MIDI system did not answer for either.
struct DeviceLists {
    std::vector<std::string> inputs;
    std::vector<std::string> outputs;
};

std::optional<DeviceLists> readDeviceLists(Core& core) {
    DeviceListing inputs = core.midiIn.devices();
    DeviceListing outputs = core.midiOut.devices();
    if (!inputs || !outputs) return std::nullopt;
    return DeviceLists{std::move(*inputs), std::move(*outputs)};
}

// The one place the core learns the MIDI system's order: `names` in the order `control` lists
// its devices in.
template <typename Control>
std::vector<std::string> inSystemOrder(const Control& control, std::vector<std::string> names) {
    control.sortDevices(names);
    return names;
}

int16_t placeOf(const std::vector<std::string>& names, const std::string& name) {
    return static_cast<int16_t>(std::ranges::find(names, name) - names.begin());
}

// Merges into `kept` the devices of `added` it does not hold, each in its place in the system's
// order; the devices it holds stay, listed or not. Each of `positions` that names a device moves
// with it; one past the list's end (awaited) stays the number it is, which names what a start
// with these devices would give it.
template <typename Control>
void mergeDevices(std::vector<std::string>& kept, const std::vector<std::string>& added,
                  const Control& control, std::initializer_list<int16_t*> positions) {
    std::vector<std::string> merged = kept;
    for (const std::string& name : added) {
        if (std::ranges::find(merged, name) == merged.end()) merged.push_back(name);
    }
    merged = inSystemOrder(control, std::move(merged));
    for (int16_t* position : positions) {
        if (*position >= 0 && static_cast<std::size_t>(*position) < kept.size()) {
            *position = placeOf(merged, kept[static_cast<std::size_t>(*position)]);
        }
    }
    kept = std::move(merged);
}

// MIDI Setup's OK chose `name` from a list the run holds in `runList`, over `control`: its place
// there, merged into it when the list, read but not kept, no longer holds it.
template <typename Control>
int16_t placeInRunList(Session& s, std::vector<std::string>& runList,
                       std::initializer_list<int16_t*> positions, const Control& control,
                       const std::string& name) {
    if (std::ranges::find(runList, name) == runList.end()) {
        // Only kept lists name devices by position.
        mergeDevices(runList, {name}, control,
                     s.midiListsKept ? positions : std::initializer_list<int16_t*>{});
    }
    return placeOf(runList, name);
}

// The place a start with the devices listed now would give the run's chosen device, called
// `name` in `runList`: `present` is the name an opening takes for it (under ALSA a unit that
// restarted under other numbers is listed under those), empty when none is listed now. The run's
// list while the system does not answer.
template <typename Control>
int16_t placeAtStart(const Control& control, const std::vector<std::string>& runList,
                     const std::string& name, const std::string& present) {
    const std::string& device = present.empty() ? name : present;
    std::vector<std::string> atStart = control.devices().value_or(runList);
    if (std::ranges::find(atStart, device) == atStart.end()) atStart.push_back(device);
    return placeOf(inSystemOrder(control, std::move(atStart)), device);
}

bool anyListed(const Session& s) {
    return !s.midiInNames.empty() || !s.midiOutNames.empty();
}

bool listed(int16_t device, const std::vector<std::string>& names) {
    return device < static_cast<int>(names.size());
}

bool everyChosenListed(const Session& s) {
    const MidiConfig& c = s.midiConfig;
    return listed(c.outDevice, s.midiOutNames) && listed(c.syncDevice, s.midiOutNames) &&
           listed(c.inDevice, s.midiInNames);
}

uint8_t chosenDevices(const MidiConfig& c) {
    return static_cast<uint8_t>((c.syncDevice >= 0 ? kSyncDeviceBit : 0) | kOutDeviceBit |
                                (c.inDevice >= 0 ? kInDeviceBit : 0));
}

// Notes which of `devices` did not open; the user is warned unless each of them but the `quiet`
// ones was told of before: one warning per failure. A refusal of the program by the MIDI system
// since the last opening is a failure of its own, whatever was told before; an opening the system
// put off since is none: the watch tries the devices again.
void noteUnopened(Core& core, uint8_t devices, uint8_t unopened, uint8_t quiet = 0) {
    Session& s = core.session;
    const uint32_t refusals = core.midiOut.refusals();
    const bool refused = std::exchange(s.midiRefusalsSeen, refusals) != refusals;
    const uint32_t deferrals = core.midiOut.deferrals();
    if (std::exchange(s.midiDeferralsSeen, deferrals) != deferrals) quiet = devices;
    const bool told = !(refused && unopened != 0) && (unopened & ~s.midiUnopened & ~quiet) == 0;
    s.midiUnopened = static_cast<uint8_t>((s.midiUnopened & ~devices) | unopened);
    if (!told) core.mainWindow.showMessageBox(kMidiWarning);
}

}  // namespace

void keepDeviceLists(Session& s, KeepLists when) {
    if (s.midiListsKept) {
        s.midiListsGrow = s.midiListsGrow && !everyChosenListed(s);
        return;
    }
    s.midiListsKept =
        anyListed(s) && (when != KeepLists::onceEveryChosenListed || everyChosenListed(s));
    if (!s.midiListsKept) return;
    if (when == KeepLists::nowInRange) bringChosenDevicesIntoLists(s);
    s.midiListsGrow = !everyChosenListed(s);
}

void lookForDeviceLists(Core& core, KeepLists when) {
    Session& s = core.session;
    if (s.midiListsKept && !s.midiListsGrow) return;
    std::optional<DeviceLists> lists = readDeviceLists(core);
    if (s.midiListsKept) {
        if (!lists) return;
        MidiConfig& c = s.midiConfig;
        mergeDevices(s.midiInNames, lists->inputs, core.midiIn, {&c.inDevice});
        mergeDevices(s.midiOutNames, lists->outputs, core.midiOut, {&c.outDevice, &c.syncDevice});
    } else {
        // A system that does not answer lists nothing.
        s.midiInNames = lists ? std::move(lists->inputs) : std::vector<std::string>{};
        s.midiOutNames = lists ? std::move(lists->outputs) : std::vector<std::string>{};
        if (!lists) return;
    }
    keepDeviceLists(s, when);
}

void sendNoteOn(Core& core, int16_t channel, int16_t note, int16_t velocity) {
    core.midiOut.sendShortMessage(static_cast<uint8_t>(0x90 + channel), static_cast<uint8_t>(note),
                                  static_cast<uint8_t>(velocity));
}

bool openMidiPorts(Core& core) {
    lookForDeviceLists(core);
    const Session& s = core.session;
    const MidiConfig& c = s.midiConfig;
    MidiInputControl& in = core.midiIn;
    // No input or sync device is a choice; no output device, or a chosen device that does not
    // open (or is gone), disables MIDI. The Sequencer Out first, so that a Sync Only device that
    // is the same device shares its port.
    const bool midiReady = openSequencerPort(core, presentOutput(core, c.outDevice));
    const bool syncReady =
        openSyncPort(core, presentOutput(core, c.syncDevice)) || c.syncDevice < 0;
    core.engine.SetSyncOffset32(c.syncOffset);
    if (in.isOpen()) {
        filterInput(core);
    } else {
        openChosenInput(core);
    }
    const bool inputReady = in.isOpen() || c.inDevice < 0;
    const auto unopened =
        static_cast<uint8_t>((syncReady ? 0 : kSyncDeviceBit) | (midiReady ? 0 : kOutDeviceBit) |
                             (inputReady ? 0 : kInDeviceBit));
    // An input awaited while no input is listed at all is no news, as a start-up without one
    // chooses none.
    const uint8_t quiet = s.midiInNames.empty() ? kInDeviceBit : 0;
    noteUnopened(core, kSyncDeviceBit | kOutDeviceBit | kInDeviceBit, unopened, quiet);
    if (unopened == 0) {
        sendNoteOn(core, 15, 1, 0);
        core.pump.yield();
    }
    return unopened == 0;
}

void reopenMidiInput(Core& core) {
    lookForDeviceLists(core);
    const Session& s = core.session;
    MidiInputControl& in = core.midiIn;
    if (in.isOpen() || s.midiConfig.inDevice < 0) return;
    const bool opened = openChosenInput(core);
    noteUnopened(core, kInDeviceBit, opened ? 0 : kInDeviceBit);
}

void closeMidiPorts(Core& core) {
    core.engine.CloseMidiPort32();
    core.engine.CloseSyncPort32();
    core.midiOut.selectSendDevice({});
    if (core.midiIn.isOpen()) core.midiIn.close();
}

void loadMidiDeviceLists(Core& core) {
    Session& s = core.session;
    // A start that listed nothing (no JACK server yet, or no device) takes no number as a
    // position in these lists: they are read again until every stored device is listed.
    s.midiListsKept = false;
    s.midiListsGrow = false;
    lookForDeviceLists(core, KeepLists::nowInRange);
    fillSetupLists(core);
    const MidiConfig& c = s.midiConfig;
    MidiSetupHooks& setup = core.midiSetup;
    setup.selectListEntry(MidiSetupList::ComboMidiOut, listEntryOfDevice(c.outDevice));
    setup.selectListEntry(MidiSetupList::ComboSyncOut, listEntryOfDevice(c.syncDevice));
    setup.selectListEntry(MidiSetupList::ComboMidiIn, listEntryOfDevice(c.inDevice));
}

void fillSetupLists(Core& core) {
    const Session& s = core.session;
    MidiSetupHooks& setup = core.midiSetup;
    for (MidiSetupList list :
         {MidiSetupList::ComboMidiIn, MidiSetupList::ComboMidiOut, MidiSetupList::ComboSyncOut}) {
        setup.clearList(list);
        setup.addListEntry(list, kNoDeviceEntry);
    }
    for (const std::string& name : s.midiInNames)
        setup.addListEntry(MidiSetupList::ComboMidiIn, name);
    for (const std::string& name : s.midiOutNames) {
        setup.addListEntry(MidiSetupList::ComboMidiOut, name);
        setup.addListEntry(MidiSetupList::ComboSyncOut, name);
    }
}

int16_t deviceInRange(int16_t device, int count) {
    if (device < -1) return -1;
    return device < count ? device : static_cast<int16_t>(count - 1);
}

void bringChosenDevicesIntoLists(Session& s) {
    if (!s.midiListsKept || s.midiListsGrow) return;
    MidiConfig& c = s.midiConfig;
    const auto outputs = static_cast<int>(s.midiOutNames.size());
    c.outDevice = deviceInRange(c.outDevice, outputs);
    c.syncDevice = deviceInRange(c.syncDevice, outputs);
    c.inDevice = deviceInRange(c.inDevice, static_cast<int>(s.midiInNames.size()));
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
    // What is listed now plays: a device whose position is not listed yet is awaited.
    lookForDeviceLists(core, KeepLists::nowAwaitingTheRest);
    if (s.midiUnopened == 0 && core.midiOut.devicesConnected()) return;
    closeMidiPorts(core);
    openMidiPorts(core);
}

void openAppearedMidiDevices(Core& core) {
    Session& s = core.session;
    uint8_t wanted = s.midiUnopened;
    if (wanted == 0) return;
    lookForDeviceLists(core);
    const MidiConfig& c = s.midiConfig;
    uint8_t opened = 0;
    // Only a device listed now is tried.
    const auto tryOutput = [&](uint8_t bit, int16_t device,
                               bool (*open)(Core&, const std::string&)) {
        if ((wanted & bit) == 0) return;
        const std::string name = presentOutput(core, device);
        if (!name.empty() && open(core, name)) opened |= bit;
    };
    // The Sequencer Out first, as openMidiPorts opens them.
    tryOutput(kOutDeviceBit, c.outDevice, &openSequencerPort);
    // A Sync Only device that opened before the Sequencer Out it also is moves to the sequencer
    // port, as openMidiPorts would have opened it: one connection, one join.
    if ((opened & kOutDeviceBit) != 0 &&
        presentOutput(core, c.syncDevice) == presentOutput(core, c.outDevice))
        wanted |= kSyncDeviceBit;
    tryOutput(kSyncDeviceBit, c.syncDevice, &openSyncPort);
    if ((wanted & kInDeviceBit) != 0) {
        if (openChosenInput(core)) opened |= kInDeviceBit;
    } else if ((opened & kOutDeviceBit) != 0 && core.midiIn.isOpen()) {
        // An input opened while no output was listed passes everything until then.
        filterInput(core);
    }
    s.midiUnopened &= static_cast<uint8_t>(~opened);
}

void chooseMidiDevice(Core& core, MidiSetupList list, const std::string& name) {
    Session& s = core.session;
    MidiConfig& c = s.midiConfig;
    MidiDeviceNumbers& stored = s.storedMidiDevices;
    const bool input = list == MidiSetupList::ComboMidiIn;
    const bool sequencer = list == MidiSetupList::ComboMidiOut;
    int16_t& run = input ? c.inDevice : sequencer ? c.outDevice : c.syncDevice;
    int16_t& atStart = input ? stored.inDevice : sequencer ? stored.outDevice : stored.syncDevice;
    // The run's device is set first: the name an opening takes for it is found among the run's
    // chosen devices, this one included.
    if (name.empty()) {
        run = -1;
        atStart = -1;
    } else if (input) {
        run = placeInRunList(s, s.midiInNames, {&c.inDevice}, core.midiIn, name);
        atStart = placeAtStart(core.midiIn, s.midiInNames, name, presentInput(core));
    } else {
        run = placeInRunList(s, s.midiOutNames, {&c.outDevice, &c.syncDevice}, core.midiOut, name);
        atStart = placeAtStart(core.midiOut, s.midiOutNames, name, presentOutput(core, run));
    }
}

void midiConnectionLost(Core& core) {
    Session& s = core.session;
    if (s.ending) return;
    // The system tells of each loss once. Nothing to tell when no device was chosen. Marked
    // before events run: a Play among them opens the chosen devices again, on a client that is
    // not the lost one, and starts there.
    const bool chosen = s.midiConfig.outDevice >= 0;
    if (chosen) {
        s.midiUnopened = chosenDevices(s.midiConfig);
        ++s.midiLosses;
    }
    const bool wasPlaying = s.bPlaying;
    // The window thread learns of a loss at the end of a wait for JACK, and a key pressed during
    // that wait (File > Exit, or Space to stop) was meant for the program as it was: a box first
    // would take it.
    core.pump.yield();
    if (s.ending) return;
    // What played through the lost devices stops; a Play served meanwhile began anew.
    if (wasPlaying && s.bPlaying) core.panel.StopPlay();
    if (chosen) core.mainWindow.showMessageBox(kMidiLostWarning);
}

void beginProgramEnd(Core& core) {
    Session& s = core.session;
    s.ending = true;
    if (s.bPlaying) core.panel.playButton();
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
