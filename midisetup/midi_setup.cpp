#include "midi_setup.h"

#include "box_numbers.h"
#include "config_save.h"
#include "core/midi_ports.h"

namespace kelmora {

bool mnuOptionsMidiSetup_Click(Core& core) {
    core.panel.clearStepInc();
    readDeviceListsOnceListed(core);
    // The dialog shows the lists read at start-up. An input device is optional (its list then
    // offers only "(none)"); an output is not.
    if (core.session.midiOutNames.empty()) {
        core.mainWindow.showMessageBox(kNoMidiDrivers);
        return false;
    }
    if (core.session.bPlaying) core.panel.StopPlay();
    return true;
}

MidiSetupChoice activateMidiSetup(Core& core) {
    const MidiConfig& c = core.session.midiConfig;
    // The lists the dialog shows are those of start-up: a device away now stays selected.
    bringChosenDevicesIntoLists(core.session);
    return {.inDevice = c.inDevice,
            .outDevice = c.outDevice,
            .syncDevice = c.syncDevice,
            .syncOffsetText = plainNumber(c.syncOffset)};
}

void midiSetupOk(Core& core, MidiSetupChoice& choice, const std::function<void()>& hide) {
    MidiConfig& c = core.session.midiConfig;
    closeMidiPorts(core);
    core.session.storedMidiDevices = {.inDevice = static_cast<int16_t>(choice.inDevice),
                                      .outDevice = static_cast<int16_t>(choice.outDevice),
                                      .syncDevice = static_cast<int16_t>(choice.syncDevice)};
    setDeviceNumbers(c, core.session.storedMidiDevices);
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
    core.session.midiUnopened = 0;
    openMidiPorts(core);
}

}  // namespace kelmora
