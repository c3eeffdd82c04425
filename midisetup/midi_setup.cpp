#include "midi_setup.h"

#include <array>
#include <cstddef>
#include <utility>

#include "box_numbers.h"
#include "config_save.h"
#include "core/midi_ports.h"

namespace kelmora {

namespace {

// The device a list shows: none for a device the list does not hold (not listed yet).
int shownDevice(int16_t device, const std::vector<std::string>& names) {
    return device >= 0 && static_cast<std::size_t>(device) < names.size() ? device : -1;
}

// The name of the entry a list shows; empty for none.
std::string shownName(int shown, const std::vector<std::string>& names) {
    return shownDevice(static_cast<int16_t>(shown), names) < 0
               ? std::string{}
               : names[static_cast<std::size_t>(shown)];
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
    // device away at start-up, or not appeared yet, goes on being awaited). An entry chosen is
    // its device, by name: the run's lists keep theirs, also those that appeared meanwhile.
    const std::array<std::pair<int, const std::vector<std::string>*>, 3> shown{
        {{choice.inDevice, &choice.inNames},
         {choice.outDevice, &choice.outNames},
         {choice.syncDevice, &choice.outNames}}};
    constexpr std::array<uint8_t, 3> kDeviceBits{kInDeviceBit, kOutDeviceBit, kSyncDeviceBit};
    uint8_t chosen = 0;
    for (std::size_t list = 0; list < shown.size(); ++list) {
        if (!choice.chosen.at(list)) continue;
        chooseMidiDevice(core, static_cast<MidiSetupList>(list),
                         shownName(shown[list].first, *shown[list].second));
        chosen |= kDeviceBits[list];
    }
    // With none chosen the lists are kept as a look keeps them.
    keepDeviceLists(s,
                    chosen != 0 ? KeepLists::nowAwaitingTheRest : KeepLists::onceEveryChosenListed);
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
    // A new choice: a device that fails is told of, even one told of before; a list not chosen in
    // keeps its told failure.
    s.midiUnopened &= static_cast<uint8_t>(~chosen);
    openMidiPorts(core);
}

}  // namespace kelmora
