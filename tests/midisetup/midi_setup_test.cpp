#include "midisetup/midi_setup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/config_files.h"
#include "core/defaults.h"
#include "core/file_write.h"
#include "core/record_bytes.h"
#include "midi/alsa_device_names.h"
#include "midi/loopback_system.h"
#include "midi/midi_input.h"
#include "midi/midi_output.h"
#include "started_core.h"

namespace kelmora {
namespace {

using test::Call;

std::vector<uint8_t> fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

using test::Started;

// The dialog as the user leaves it: what its showing opened on, with an entry chosen in every
// list (-1 = "(none)") and the delay typed.
MidiSetupChoice chosenInDialog(Core& core, MidiDeviceNumbers devices, std::string delay) {
    MidiSetupChoice choice = activateMidiSetup(core);
    choice.inDevice = devices.inDevice;
    choice.outDevice = devices.outDevice;
    choice.syncDevice = devices.syncDevice;
    choice.chosen = {true, true, true};
    choice.syncOffsetText = std::move(delay);
    return choice;
}

TEST(MidiSetupMenu, StopsPlaybackBeforeTheDialogShows) {
    Started s;
    loadMidiDeviceLists(s.t.core);
    s.t.log.clear();
    s.t.session->bPlaying = true;
    EXPECT_TRUE(mnuOptionsMidiSetup_Click(s.t.core));
    EXPECT_EQ(s.t.log.names(), (std::vector<std::string>{"clearStepInc", "StopPlay"}));
}

// The menu command on a machine with `inputs` and `outputs` MIDI devices.
struct OpeningCase {
    int inputs;
    int outputs;
    bool opens;
};

TEST(MidiSetupMenu, OpensWheneverAnOutputDeviceExists) {
    const OpeningCase cases[] = {
        {0, 0, false}, {1, 0, false}, {2, 0, false}, {0, 1, true},
        {0, 2, true},  {1, 1, true},  {2, 3, true},
    };
    for (const OpeningCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.inputs << " inputs, " << c.outputs << " outputs");
        Started s;
        test::Devices devices(c.inputs, c.outputs);
        Core core = test::withDevices(s.t, devices);
        // Devices stored on a machine that had them; start-up fills the lists.
        const MidiDeviceNumbers stored{.inDevice = 0, .outDevice = 0, .syncDevice = 0};
        s.t.session->storedMidiDevices = stored;
        setDeviceNumbers(s.config(), stored);
        loadMidiDeviceLists(core);
        s.t.log.clear();
        s.t.session->bPlaying = true;

        ASSERT_EQ(mnuOptionsMidiSetup_Click(core), c.opens);
        if (!c.opens) {
            EXPECT_EQ(s.t.log.calls(), (std::vector<Call>{{"clearStepInc"},
                                                          {"showMessageBox", {}, kNoMidiDrivers}}));
            continue;
        }
        EXPECT_EQ(s.t.log.names(), (std::vector<std::string>{"clearStepInc", "StopPlay"}));
        const MidiSetupChoice choice = activateMidiSetup(core);
        // Each list offers "(none)", then its devices; without an input device, "(none)" alone.
        std::vector<std::string> inputs{"(none)"};
        for (int i = 0; i < c.inputs; ++i) inputs.push_back("In " + std::to_string(i));
        std::vector<std::string> outputs{"(none)"};
        for (int i = 0; i < c.outputs; ++i) outputs.push_back("Out " + std::to_string(i));
        const test::FakeMidiSetup& setup = s.t.midiSetup;
        EXPECT_EQ(setup[MidiSetupList::ComboMidiIn].entries, inputs);
        EXPECT_EQ(setup[MidiSetupList::ComboMidiOut].entries, outputs);
        EXPECT_EQ(setup[MidiSetupList::ComboSyncOut].entries, outputs);
        // No input device listed at start-up shows "(none)" for the run, and leaves the stored one
        // as it was.
        EXPECT_EQ(choice.inDevice, c.inputs > 0 ? 0 : -1);
        EXPECT_EQ(choice.outDevice, 0);
        EXPECT_EQ(choice.syncDevice, 0);
        EXPECT_EQ(s.t.session->storedMidiDevices, stored);
    }
}

TEST(MidiSetupActivation, BringsStoredDevicesIntoTheListsAndShowsTheDelay) {
    Started s;
    loadMidiDeviceLists(s.t.core);
    // Beyond the lists, as a reloaded kelmora.cfg written on another machine leaves them.
    s.config().inDevice = 7;
    s.config().outDevice = 5;
    s.config().syncDevice = 1;
    s.config().syncOffset = -3;

    const MidiSetupChoice choice = activateMidiSetup(s.t.core);

    EXPECT_EQ(choice.inDevice, 1);
    EXPECT_EQ(choice.outDevice, 2);
    EXPECT_EQ(choice.syncDevice, 1);
    EXPECT_EQ(choice.syncOffsetText, "-3");
    // The stored fields themselves, kept after a Cancel.
    EXPECT_EQ(s.config().inDevice, 1);
    EXPECT_EQ(s.config().outDevice, 2);
}

// Output devices of these names and one input; without outputs, no device at all (no MIDI system
// yet).
struct NamedOutputs {
    explicit NamedOutputs(const std::vector<std::string>& names) {
        if (!names.empty()) system.addInputDevice("In 0");
        for (const std::string& name : names) system.addOutputDevice(name);
    }
    Core core(test::TestCore& t) {
        return {*t.session, t.engine, t.panel,     t.mainWindow,   t.pump,
                in,         out,      t.midiSetup, t.folder.path()};
    }
    LoopbackSystem system;
    MidiInput in{system};
    MidiOutput out{system};
};

struct ShowingCase {
    const char* name;
    std::vector<std::string> atStartUp;  // the output devices listed at start-up
    std::vector<std::string> now;        // those present when the dialog shows
    int16_t stored;                      // outDevice
    const char* opened;                  // the device OK reaches; "" for none, with the warning
};

// The dialog shows the lists read at start-up: devices that came or went since move no choice. A
// chosen device that is away stays selected, OK opens it by its name, and Cancel keeps it.
TEST(MidiSetupActivation, DevicesComingAndGoingMoveNoChoice) {
    const std::vector<std::string> four{"aaa", "bbb", "kin", "krec"};
    const ShowingCase cases[] = {
        {"one listed before the chosen one left", four, {"bbb", "kin", "krec"}, 3, "krec"},
        {"one listed after the chosen one left", four, {"aaa", "kin", "krec"}, 0, "aaa"},
        {"the chosen one left", four, {"aaa", "bbb", "kin"}, 3, ""},
        {"none left", four, four, 2, "kin"},
        {"nothing listed at start-up", {}, four, 3, "krec"},
    };
    for (const ShowingCase& c : cases) {
        Started s;
        NamedOutputs startUp(c.atStartUp);
        s.config().inDevice = 0;
        s.config().outDevice = c.stored;
        s.config().syncDevice = -1;
        Core atStartUp = startUp.core(s.t);
        loadMidiDeviceLists(atStartUp);
        NamedOutputs present(c.now);
        Core core = present.core(s.t);
        s.t.engine.listing = &present.system;

        ASSERT_TRUE(mnuOptionsMidiSetup_Click(core)) << c.name;
        MidiSetupChoice choice = activateMidiSetup(core);
        EXPECT_EQ(choice.outDevice, c.stored) << c.name;
        EXPECT_EQ(s.config().outDevice, c.stored) << c.name << ": after Cancel";
        s.t.log.clear();
        midiSetupOk(core, choice, [] {});
        EXPECT_EQ(s.config().outDevice, c.stored) << c.name << ": after OK";
        ASSERT_EQ(s.t.log.named("OpenMidiPort32").size(), 1u) << c.name;
        std::string probed;  // the device the opening's probe reached
        const std::vector<std::string> listed = present.out.devices().value();
        for (std::size_t d = 0; d < listed.size(); ++d) {
            if (!present.system.sent(static_cast<int>(d)).empty()) probed = listed[d];
        }
        EXPECT_EQ(probed, c.opened) << c.name;
        EXPECT_EQ(s.t.log.named("showMessageBox").size(), *c.opened == '\0' ? 1u : 0u) << c.name;
    }
}

TEST(MidiSetupOk, StoresWritesAndReopensThePortsInOrder) {
    Started s;
    loadMidiDeviceLists(s.t.core);
    s.config().syncOffset = 1;
    MidiSetupChoice choice = chosenInDialog(s.t.core, {1, 2, 0}, "-2");
    s.t.log.clear();
    bool hidden = false;

    midiSetupOk(s.t.core, choice, [&] {
        hidden = true;
        s.t.log.add("hide");
        // Written before the dialog goes, with the new choice.
        const std::vector<uint8_t> written = fileBytes(s.t.folder.path() / kConfigFileName);
        EXPECT_EQ(written, midiConfigBytes(s.config()));
        ASSERT_EQ(written.size(), kMidiConfigBytes);
        EXPECT_EQ(written[494], 1);  // inDevice
        EXPECT_EQ(written[496], 2);  // outDevice
        EXPECT_EQ(written[514], 0);  // syncDevice
    });

    EXPECT_TRUE(hidden);
    EXPECT_EQ(s.config().inDevice, 1);
    EXPECT_EQ(s.config().outDevice, 2);
    EXPECT_EQ(s.config().syncDevice, 0);
    EXPECT_EQ(s.config().syncOffset, -2);
    EXPECT_TRUE(s.t.midiIn.isOpen());
    std::vector<std::string> expected = {
        "CloseMidiPort32", "CloseSyncPort32", "SetSyncOffset32", "hide",
        "CloseMidiPort32", "CloseSyncPort32", "OpenMidiPort32",  "OpenSyncPort32",
        "SetSyncOffset32", "yieldAll"};
    EXPECT_EQ(s.t.log.names(), expected);
    EXPECT_EQ(s.t.log.named("OpenMidiPort32"),
              (std::vector<Call>{{"OpenMidiPort32", {}, "Out C"}}));
    EXPECT_EQ(s.t.log.named("SetSyncOffset32"),
              (std::vector<Call>{{"SetSyncOffset32", {-2}}, {"SetSyncOffset32", {-2}}}));
}

// A start with fewer devices limits the run's choice, not kelmora.cfg's: the file keeps its devices
// until an OK stores others.
TEST(MidiSetupOk, KelmoraCfgKeepsItsDevicesThroughAStartWithFewer) {
    Started s;
    test::Devices devices(1, 2);
    Core core = test::withDevices(s.t, devices);
    const std::filesystem::path file = s.t.folder.path() / kConfigFileName;
    const auto storedIn = [&] {
        return deviceNumbers(midiConfigFromFile(MidiConfig{}, fileBytes(file)));
    };
    MidiConfig read = s.config();
    setDeviceNumbers(read, {.inDevice = 0, .outDevice = 2, .syncDevice = 2});
    ASSERT_EQ(writeFileReplacing(file, midiConfigBytes(read)), std::nullopt);
    loadGlobalConfig(core);
    loadMidiDeviceLists(core);
    EXPECT_EQ(deviceNumbers(s.config()), (MidiDeviceNumbers{0, 1, 1}));

    ASSERT_EQ(saveGlobalConfig(core), std::nullopt);
    EXPECT_EQ(storedIn(), (MidiDeviceNumbers{0, 2, 2}));

    // The sync list shows Out 1 untouched: its stored device stays.
    MidiSetupChoice choice = activateMidiSetup(core);
    choice.outDevice = 0;
    choice.chosen.at(static_cast<std::size_t>(MidiSetupList::ComboMidiOut)) = true;
    midiSetupOk(core, choice, [] {});
    EXPECT_EQ(storedIn(), (MidiDeviceNumbers{0, 0, 2}));
    EXPECT_EQ(deviceNumbers(s.config()), (MidiDeviceNumbers{0, 0, 1}));
}

struct AwaitedOkCase {
    const char* name;
    bool inputChosen;  // the controller's entry chosen in the input list, else nothing touched
};

// Started before the devices, with the stored sequencer output (position 1) not listed yet: OK
// keeps it for the run as well as in kelmora.cfg, and the device opens once it is listed.
TEST(MidiSetupOk, BeforeTheStoredDevicesAreListedGoesOnWaiting) {
    const AwaitedOkCase cases[] = {{"nothing chosen", false}, {"the input chosen", true}};
    for (const AwaitedOkCase& c : cases) {
        Started s;
        test::Devices d(0, 0);
        Core core = test::withDevices(s.t, d);
        s.t.engine.listing = &d.system;
        const MidiDeviceNumbers stored{.inDevice = 0, .outDevice = 1, .syncDevice = -1};
        s.t.session->storedMidiDevices = stored;
        setDeviceNumbers(s.config(), stored);
        test::startBeforeTheDevices(core, d.system);
        d.system.addInputDevice("kdev:out");
        d.system.addOutputDevice("alpha:in");

        ASSERT_TRUE(mnuOptionsMidiSetup_Click(core)) << c.name;
        MidiSetupChoice choice = activateMidiSetup(core);
        EXPECT_EQ(choice.outDevice, -1) << c.name << ": not listed yet";
        choice.chosen.at(static_cast<std::size_t>(MidiSetupList::ComboMidiIn)) = c.inputChosen;
        midiSetupOk(core, choice, [] {});
        EXPECT_EQ(deviceNumbers(s.config()), stored) << c.name;
        EXPECT_EQ(s.t.session->storedMidiDevices, stored) << c.name;

        d.system.addOutputDevice("krec:in");
        s.t.log.clear();
        openAppearedMidiDevices(core);
        EXPECT_EQ(s.t.log.named("OpenMidiPort32"),
                  (std::vector<Call>{{"OpenMidiPort32", {}, "krec:in"}}))
            << c.name;
        EXPECT_EQ(s.t.session->midiUnopened, 0) << c.name;
    }
}

// Loopback devices over the started core, whose engine fails a device not listed.
struct OnLoopback {
    explicit OnLoopback(MidiDeviceNumbers stored) {
        s.t.engine.listing = &d.system;
        s.t.session->storedMidiDevices = stored;
        setDeviceNumbers(s.config(), stored);
    }
    std::string lastOpened() const {
        const std::vector<Call> opened = s.t.log.named("OpenMidiPort32");
        return opened.empty() ? std::string{} : opened.back().text;
    }
    std::size_t boxes() const { return s.t.log.named("showMessageBox").size(); }
    Started s;
    test::Devices d{0, 0};
    Core core = test::withDevices(s.t, d);
};

void choose(MidiSetupChoice& choice, MidiSetupList list, int shown) {
    (list == MidiSetupList::ComboMidiIn    ? choice.inDevice
     : list == MidiSetupList::ComboMidiOut ? choice.outDevice
                                           : choice.syncDevice) = shown;
    choice.chosen.at(static_cast<std::size_t>(list)) = true;
}

// Started before the JACK server with In 0 and Out 0 stored; "krec" comes up, Play, then "alpha"
// (no input comes: the lists grow all evening). "alpha" chosen as the Sequencer Out is stored at
// the place a start with both gives it: the next start with both plays "alpha".
TEST(MidiSetupOk, AChoiceInGrownListsIsWhatTheNextStartOpens) {
    OnLoopback run({.inDevice = 0, .outDevice = 0, .syncDevice = -1});
    test::startBeforeTheDevices(run.core, run.d.system);
    run.d.system.addOutputDevice("krec");
    reopenMidiPortsForPlay(run.core);
    run.d.system.addOutputDevice("alpha");
    openAppearedMidiDevices(run.core);
    ASSERT_TRUE(mnuOptionsMidiSetup_Click(run.core));
    MidiSetupChoice choice = activateMidiSetup(run.core);
    ASSERT_EQ(choice.outNames, (std::vector<std::string>{"alpha", "krec"}));
    choose(choice, MidiSetupList::ComboMidiOut, 0);
    midiSetupOk(run.core, choice, [] {});
    EXPECT_EQ(run.lastOpened(), "alpha");

    test::TestCore next;
    test::Devices both(0, 0);
    both.system.addOutputDevice("krec");
    both.system.addOutputDevice("alpha");
    Core nextStart{*next.session, next.engine, next.panel,     next.mainWindow,      next.pump,
                   both.in,       both.out,    next.midiSetup, run.s.t.folder.path()};
    loadGlobalConfig(nextStart);
    loadMidiDeviceLists(nextStart);
    MidiInit(nextStart);
    EXPECT_EQ(next.log.named("OpenMidiPort32").back().text, "alpha");
}

// OK takes the entry chosen by its name: the run's lists keep a device that appeared while the
// dialog was shown (and one that left), and kelmora.cfg gets the place a start with the devices
// listed now gives the choice.
TEST(MidiSetupOk, TakesTheEntryByNameAndKeepsTheRunsLists) {
    OnLoopback run({.inDevice = 0, .outDevice = 0, .syncDevice = -1});
    test::startBeforeTheDevices(run.core, run.d.system);
    run.d.system.addOutputDevice("beta");
    run.d.system.addOutputDevice("krec");
    reopenMidiPortsForPlay(run.core);
    ASSERT_TRUE(mnuOptionsMidiSetup_Click(run.core));
    MidiSetupChoice choice = activateMidiSetup(run.core);
    ASSERT_EQ(choice.outNames, (std::vector<std::string>{"beta", "krec"}));
    // While it is shown, "alpha" comes and "beta" goes; the watch looks.
    run.d.system.addOutputDevice("alpha");
    run.d.system.removeOutputDevice("beta");
    openAppearedMidiDevices(run.core);
    choose(choice, MidiSetupList::ComboMidiOut, 1);  // "krec"
    choose(choice, MidiSetupList::ComboMidiIn, -1);  // no input: every choice is listed
    midiSetupOk(run.core, choice, [] {});

    EXPECT_EQ(run.s.t.session->midiOutNames, (std::vector<std::string>{"alpha", "beta", "krec"}));
    EXPECT_EQ(run.s.config().outDevice, 2);
    EXPECT_EQ(run.s.t.session->storedMidiDevices,
              (MidiDeviceNumbers{.inDevice = -1, .outDevice = 1, .syncDevice = -1}));
    EXPECT_EQ(run.lastOpened(), "krec");
    EXPECT_EQ(activateMidiSetup(run.core).outNames, run.s.t.session->midiOutNames);
}

// Loopback devices named, ordered and found as the ALSA sequencer's are.
class AlsaLoopback : public LoopbackSystem {
public:
    void sortDevices(std::vector<std::string>& names) const override { sortAlsaDevices(names); }
    int findDevice(const std::vector<std::string>& listed, const std::string& name,
                   const std::vector<std::string>& kept,
                   const std::vector<std::string>& chosen) const override {
        return findAlsaDevice(listed, name, kept, chosen);
    }
};

struct RenumberedCase {
    const char* name;
    const char* comesBackAs;  // the chosen "Synth 28:0" after its client restarted
};

// A unit that restarted under other client numbers and is chosen again is stored at the place a
// start with the devices listed now gives the unit, whatever the run's lists still call it.
TEST(MidiSetupOk, AlsaUnitChosenAgainAfterARestartIsStoredAsListedNow) {
    const RenumberedCase cases[] = {
        {"lower", "Synth 20:0"}, {"higher", "Synth 40:0"}, {"the same", "Synth 28:0"}};
    for (const RenumberedCase& c : cases) {
        Started s;
        AlsaLoopback alsa;
        MidiInput in{alsa};
        MidiOutput out{alsa};
        Core core{*s.t.session, s.t.engine, s.t.panel,     s.t.mainWindow,   s.t.pump,
                  in,           out,        s.t.midiSetup, s.t.folder.path()};
        s.t.engine.listing = &alsa;
        const int synth = alsa.addOutputDevice("Synth 28:0");
        alsa.addOutputDevice("Zeta 14:0");
        setDeviceNumbers(s.config(), {.inDevice = -1, .outDevice = 1, .syncDevice = -1});
        loadMidiDeviceLists(core);
        MidiInit(core);
        alsa.renameOutputDevice(synth, c.comesBackAs);

        ASSERT_TRUE(mnuOptionsMidiSetup_Click(core)) << c.name;
        MidiSetupChoice choice = activateMidiSetup(core);
        ASSERT_EQ(choice.outNames, (std::vector<std::string>{"Synth 28:0", "Zeta 14:0"}));
        choose(choice, MidiSetupList::ComboMidiOut, 0);
        midiSetupOk(core, choice, [] {});

        EXPECT_EQ(s.t.log.named("OpenMidiPort32").back().text, c.comesBackAs) << c.name;
        EXPECT_EQ(s.config().outDevice, 0) << c.name;
        const std::vector<std::string> atNextStart = out.devices().value();
        const auto stored = static_cast<std::size_t>(s.t.session->storedMidiDevices.outDevice);
        ASSERT_LT(stored, atNextStart.size()) << c.name;
        EXPECT_EQ(atNextStart[stored], c.comesBackAs) << c.name;
    }
}

// An OK with nothing chosen while the Sync Only device is awaited says nothing new: its failure
// was told at start-up.
TEST(MidiSetupOk, UntouchedKeepsTheToldFailures) {
    OnLoopback run({.inDevice = -1, .outDevice = 0, .syncDevice = 1});
    test::startBeforeTheDevices(run.core, run.d.system);
    ASSERT_EQ(run.boxes(), 1u);
    run.d.system.addOutputDevice("krec");
    reopenMidiPortsForPlay(run.core);
    ASSERT_EQ(run.lastOpened(), "krec");
    ASSERT_TRUE(mnuOptionsMidiSetup_Click(run.core));
    MidiSetupChoice choice = activateMidiSetup(run.core);
    midiSetupOk(run.core, choice, [] {});
    EXPECT_EQ(run.boxes(), 1u);
    EXPECT_EQ(run.s.t.session->midiUnopened, kSyncDeviceBit);
}

TEST(MidiSetupOk, NothingSelectedStoresNoneAndTheReopenWarns) {
    Started s;
    MidiSetupChoice choice = chosenInDialog(s.t.core, {-1, -1, -1}, "0");
    midiSetupOk(s.t.core, choice, [] {});
    EXPECT_EQ(s.config().inDevice, -1);
    EXPECT_EQ(s.config().outDevice, -1);
    EXPECT_EQ(s.t.log.named("showMessageBox").size(), 1U);
    // Each OK that fails says so, however often the same devices failed before.
    midiSetupOk(s.t.core, choice, [] {});
    EXPECT_EQ(s.t.log.named("showMessageBox").size(), 2U);
}

struct DelayCase {
    const char* typed;
    int16_t stored;
    const char* shown;
};

TEST(MidiSetupOk, DelayBoxIsLimitedAndRoundedAndANonNumberKeepsTheDelay) {
    const DelayCase cases[] = {
        {"7", 4, "4"},        {"-9", -4, "-4"},   {"2.5", 2, "2.5"}, {"3.5", 4, "3.5"},
        {" 1 ", 1, " 1 "},    {"abc", 3, "abc"},  {"", 3, ""},       {"1e10", 4, "4"},
        {"nan", 3, "nan"},    {"-1e2", -4, "-4"}, {"0", 0, "0"},     {"99999", 4, "4"},
        {"-1e400", -4, "-4"},
    };
    for (const DelayCase& c : cases) {
        Started s;
        s.config().syncOffset = 3;
        MidiSetupChoice choice = chosenInDialog(s.t.core, {0, 0, 0}, c.typed);
        midiSetupOk(s.t.core, choice, [] {});
        EXPECT_EQ(s.config().syncOffset, c.stored) << c.typed;
        EXPECT_EQ(choice.syncOffsetText, c.shown) << c.typed;
        EXPECT_EQ(s.t.log.named("SetSyncOffset32").front().args, std::vector<int32_t>{c.stored});
    }
}

TEST(MidiSetupOk, AFailedWriteNamesTheFile) {
    Started s;
    test::TestCore& t = s.t;
    const std::filesystem::path missing = t.folder.path() / "gone";
    Core core = test::coreWithFolder(t, missing);
    MidiSetupChoice choice = chosenInDialog(core, {0, 0, 0}, "0");
    midiSetupOk(core, choice, [] {});
    const std::vector<Call> messages = t.log.named("showMessageBox");
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(messages.front().text.find((missing / kConfigFileName).string()), std::string::npos);
}

}  // namespace
}  // namespace kelmora
