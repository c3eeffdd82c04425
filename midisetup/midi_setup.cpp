#include "midi_setup.h"

#include <algorithm>

#include "box_numbers.h"
#include "config_save.h"
#include "core/midi_ports.h"

namespace kelmora {

namespace {

// The device a list shows: none for a device the list does not hold (not listed yet).
int shownDevice(int16_t device, const std::vector<std::string>& names) {
    return device >= 0 && static_cast<std::size_t>(device) < names.size() ? device : -1;
}

// The devices after OK: in each list the user chose an entry in, the one shown; else `kept`'s.
MidiDeviceNumbers pickedDevices(const MidiSetupChoice& choice, const MidiDeviceNumbers& kept) {
    const auto picked = [&](MidiSetupList list, int shown, int16_t device) {
        return choice.chosen.at(static_cast<std::size_t>(list)) ? static_cast<int16_t>(shown)
                                                                 : device;
    };
    return {.inDevice = picked(MidiSetupList::ComboMidiIn, choice.inDevice, kept.inDevice),
            .outDevice = picked(MidiSetupList::ComboMidiOut, choice.outDevice, kept.outDevice),
            .syncDevice = picked(MidiSetupList::ComboSyncOut, choice.syncDevice, kept.syncDevice)};
}

}  // namespace

bool mnuOptionsMidiSetup_Click(Core& core) {
    core.panel.clearStepInc();
    lookForDeviceLists(core);
    // An input device is optional (its list then offers only "(none)"); an output is not.
    if (core.session.midiOutNames.empty()) {
        core.mainWindow.showMessageBox(kNoMidiDrivers);
        return false;
    }
    if (core.session.bPlaying) core.panel.StopPlay();
    return true;
}

MidiSetupChoice activateMidiSetup(Core& core) {
    const Session& s = core.session;
    const MidiConfig& c = s.midiConfig;
    bringChosenDevicesIntoLists(core.session);
    fillSetupLists(core);
    return {.inDevice = shownDevice(c.inDevice, s.midiInNames),
            .outDevice = shownDevice(c.outDevice, s.midiOutNames),
            .syncDevice = shownDevice(c.syncDevice, s.midiOutNames),
            .syncOffsetText = plainNumber(c.syncOffset),
            .chosen = {},
            .inNames = s.midiInNames,
            .outNames = s.midiOutNames};
}

void midiSetupOk(Core& core, MidiSetupChoice& choice, const std::function<void()>& hide) {
    Session& s = core.session;
    MidiConfig& c = s.midiConfig;
    closeMidiPorts(core);
    // A list the user did not touch keeps the stored device and the run's, whatever it showed (a
    // device away at start-up, or not appeared yet, goes on being awaited).
    s.storedMidiDevices = pickedDevices(choice, s.storedMidiDevices);
    setDeviceNumbers(c, pickedDevices(choice, deviceNumbers(c)));
    // An entry chosen is a position in the lists shown, which become the run's; with none chosen
    // the lists are kept as a look keeps them.
    const bool choseAny = std::ranges::any_of(choice.chosen, [](bool inList) { return inList; });
    if (choseAny) {
        s.midiInNames = choice.inNames;
        s.midiOutNames = choice.outNames;
    }
    keepDeviceLists(s, choseAny ? KeepLists::nowAwaitingTheRest
                                : KeepLists::onceEveryChosenListed);
    if (const auto delay = wholeBoxNumber(choice.syncOffsetText)) {
        c.syncOffset =
            static_cast<int16_t>(roundHalfEven(clampBox(choice.syncOffsetText, *delay, -4, 4)));
    }
    core.engine.SetSyncOffset32(c.syncOffset);
    // At once rather than at the next write: a crash before exit must not bring the old devices
    // back.
    saveGlobalConfigOrWarn(core);
    hide();
    closeMidiPorts(core);
    // A new choice: a device that fails is told of, even one told of before.
    s.midiUnopened = 0;
    openMidiPorts(core);
}

}  // namespace kelmora
