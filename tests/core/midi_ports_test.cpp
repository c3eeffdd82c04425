#include "core/midi_ports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "test_core.h"

namespace kelmora {
namespace {

using test::Call;
using Bytes = std::vector<uint8_t>;
using Sent = std::vector<Bytes>;

const std::string kWarning =
    "Warning: Can't open selected MIDI Device(s) or No MIDI Device(s) Selected.\n"
    "MIDI has been disabled.  Select Midi Devices from Midi Setup.";
const Bytes kProbe{0x9F, 0x01, 0x00};

// Input "In A", sequencer port "Out B", sync port "Out C"; module channels 0, 1 and 9, phrase
// channel 14, control channel 3.
void configure(Session& s) {
    MidiConfig& c = s.midiConfig;
    c.inDevice = 0;
    c.outDevice = 1;
    c.syncDevice = 2;
    c.syncOffset = -2;
    c.channel = {0, 1, 9};
    c.phraseChannel = 14;
    c.controlChannel = 3;
}

using test::Devices;
using test::withDevices;

std::size_t count(const test::CallLog& log, const std::string& name) {
    return log.named(name).size();
}

struct OpenCase {
    const char* name;
    std::array<int16_t, 3> devices;  // inDevice, outDevice, syncDevice
    uint8_t midiPort;                // the engine's answers
    uint8_t syncPort;
    bool opened;
    bool inputGone = false;  // no longer listed under its name when the ports open
};

// No input or sync device is a choice, not a failure; no output device, or a chosen device that
// does not open, disables MIDI, whatever the engine answers for no device.
TEST(OpenMidiPorts, ProbesWhenEverythingChosenOpenedElseWarns) {
    const OpenCase cases[] = {
        {"working devices", {0, 1, 2}, 1, 1, true},
        {"no input chosen", {-1, 1, 2}, 1, 1, true},
        {"no sync device chosen", {0, 1, -1}, 1, 0, true},
        {"no output chosen", {0, -1, 2}, 1, 1, false},
        {"nothing chosen", {-1, -1, -1}, 0, 1, false},
        {"input device gone", {0, 1, 2}, 1, 1, false, true},
        {"sequencer port fails", {0, 1, 2}, 0, 1, false},
        {"sync port fails", {0, 1, 2}, 1, 0, false},
    };
    for (const OpenCase& c : cases) {
        test::TestCore t;
        configure(*t.session);
        MidiConfig& config = t.session->midiConfig;
        config.inDevice = c.devices[0];
        config.outDevice = c.devices[1];
        config.syncDevice = c.devices[2];
        loadMidiDeviceLists(t.core);
        t.log.clear();
        if (c.inputGone) t.midiSystem->renameInputDevice(0, "away");
        t.engine.midiPortResult = c.midiPort;
        t.engine.syncPortResult = c.syncPort;

        EXPECT_EQ(openMidiPorts(t.core), c.opened) << c.name;

        const std::vector<Call>& calls = t.log.calls();
        ASSERT_GE(calls.size(), 3u) << c.name;
        const auto output = [&](int16_t device) {
            return test::nameOfDevice(*t.midiSystem, device);
        };
        EXPECT_EQ(std::vector<Call>(calls.begin(), calls.begin() + 3),
                  (std::vector<Call>{{"OpenMidiPort32", {}, output(c.devices[1])},
                                     {"OpenSyncPort32", {}, output(c.devices[2])},
                                     {"SetSyncOffset32", {-2}}}))
            << c.name;
        EXPECT_EQ(t.midiSystem->sent(1), c.opened ? Sent{kProbe} : Sent{}) << c.name;
        EXPECT_EQ(count(t.log, "yieldAll"), c.opened ? 1u : 0u) << c.name;
        const std::vector<Call> warning{{"showMessageBox", {}, kWarning}};
        EXPECT_EQ(t.log.named("showMessageBox"), c.opened ? std::vector<Call>{} : warning)
            << c.name;
        // What did open stays open.
        EXPECT_EQ(t.midiIn.isOpen(), c.devices[0] == 0 && !c.inputGone) << c.name;
    }
}

TEST(OpenMidiPorts, InputPassesOnlyWhatTheProgramHandles) {
    test::TestCore t;
    configure(*t.session);
    ASSERT_TRUE(openMidiPorts(t.core));

    const std::pair<Bytes, bool> cases[] = {
        {{0x90, 60, 100}, true},   // 103A's channel
        {{0x91, 60, 100}, true},   // 103B's
        {{0x99, 36, 100}, true},   // the 109's
        {{0x9E, 1, 100}, true},    // the phrase channel
        {{0xB3, 7, 64}, true},     // a controller on the control channel
        {{0xF8}, true},            // timing clock
        {{0xFE}, true},            // active sensing
        {{0x92, 60, 100}, false},  // a note-on on another channel
        {{0x80, 60, 0}, false},    // note-offs
        {{0xB0, 7, 64}, false},    // controllers on other channels
        {{0xC3, 5}, false},        // program changes
        {{0xA0, 60, 1}, false},   {{0xD3, 1}, false},
        {{0xE3, 0, 64}, false},   {{0xF0, 0x43, 0xF7}, false},
        {{0xFA}, false},          {{0xFF}, false},
    };
    for (const auto& [bytes, passes] : cases) {
        t.midiSystem->inject(0, bytes);
        EXPECT_EQ(t.midiIn.queueCount(), passes ? 1 : 0) << std::hex << int{bytes[0]};
        t.midiIn.discardCurrentMessage();
    }
}

TEST(OpenMidiPorts, WithoutOutputDevicesLeavesTheFilterAsItWas) {
    test::TestCore t;
    Devices devices(1, 0);
    Core core = withDevices(t, devices);
    configure(*t.session);
    t.session->midiConfig.outDevice = -1;
    t.session->midiConfig.syncDevice = -1;
    t.engine.midiPortResult = 0;  // as the engine answers for no device
    devices.in.setStatusFilter(0x91, true);

    EXPECT_FALSE(openMidiPorts(core));

    for (const Bytes& passes : {Bytes{0xC0, 1}, Bytes{0xB0, 7, 1}, Bytes{0x91, 60, 1}}) {
        devices.system.inject(0, passes);
    }
    EXPECT_EQ(devices.in.queueCount(), 3);
}

TEST(MidiInit, WithWorkingDevicesOpensTwiceThenSetsUpThePanel) {
    test::TestCore t;
    configure(*t.session);
    t.session->perfRecord.m109.selDrum = 5;

    MidiInit(t.core);

    EXPECT_EQ(t.midiSystem->sent(1), (Sent{kProbe, kProbe}));
    EXPECT_EQ(count(t.log, "showMessageBox"), 0u);
    std::vector<std::string> ports;
    for (const std::string& name : t.log.names()) {
        if (name.starts_with("Open") || name.starts_with("Close")) ports.push_back(name);
    }
    EXPECT_EQ(ports,
              (std::vector<std::string>{"CloseMidiPort32", "CloseSyncPort32", "OpenMidiPort32",
                                        "OpenSyncPort32", "CloseMidiPort32", "CloseSyncPort32",
                                        "OpenMidiPort32", "OpenSyncPort32"}));
    EXPECT_TRUE(t.midiIn.isOpen());

    std::vector<Call> panel{
        {"refresh103Patt", {0}}, {"refresh103Patt", {1}}, {"refresh109Patt", {5}}};
    for (int k = 0; k < kKnobs; ++k) panel.push_back({"midiKnobUpdate", {k}});
    panel.push_back({"refreshTempo"});
    panel.push_back({"StopPlay"});
    const std::vector<Call>& calls = t.log.calls();
    ASSERT_GE(calls.size(), panel.size());
    EXPECT_EQ(
        std::vector<Call>(calls.end() - static_cast<std::ptrdiff_t>(panel.size()), calls.end()),
        panel);
}

TEST(MidiInit, AFailedOpeningWarnsOnceAndIsNotRepeated) {
    test::TestCore t;
    configure(*t.session);
    t.session->midiConfig.outDevice = -1;

    MidiInit(t.core);

    EXPECT_EQ(count(t.log, "showMessageBox"), 1u);
    EXPECT_EQ(count(t.log, "OpenMidiPort32"), 1u);
    EXPECT_TRUE(t.midiSystem->sent(1).empty());
    EXPECT_EQ(t.log.calls().back(), (Call{"StopPlay"}));
}

const std::string kLostWarning =
    "Warning: MIDI has been disconnected.\n"
    "Press Play or select Midi Devices from Midi Setup to connect again.";

struct ReopenCase {
    const char* name;
    int16_t outDevice;    // chosen at start-up, from "Out 0", "Out 1", "Out 2"
    uint8_t firstResult;  // the engine's answer at start-up
    bool lost;            // the connection went away after start-up
    std::vector<std::pair<int, std::string>> renamed;  // output devices by Play
    std::vector<std::string> opened;                   // the sequencer port's openings at Play
    bool warned;                                       // at Play
    std::vector<std::size_t> probed;                   // probes sent at Play, by device
};

// Play opens the devices again only when one did not open or the connection was lost, and then
// by the names the lists showed at start-up, wherever the device is listed now; a loss is told
// once, and a reopening that fails for the devices told of then says nothing more.
TEST(ReopenMidiPortsForPlay, OpensLostDevicesAgainByTheirNames) {
    const ReopenCase cases[] = {
        {"devices in place", 1, 1, false, {}, {}, false, {0, 0, 0}},
        {"no output chosen", -1, 1, true, {}, {}, false, {0, 0, 0}},
        {"a device that did not open", 1, 0, false, {}, {"Out 1"}, false, {0, 1, 0}},
        {"lost, then back in its place", 1, 1, true, {}, {"Out 1"}, false, {0, 1, 0}},
        {"lost, then back in another place",
         1,
         1,
         true,
         {{1, "Other"}, {2, "Out 1"}},
         {"Out 1"},
         false,
         {0, 0, 1}},
        // A device that is not listed is not tried: the port is asked for none.
        {"lost and still gone", 1, 1, true, {{1, "Other"}}, {""}, false, {0, 0, 0}},
    };
    for (const ReopenCase& c : cases) {
        test::TestCore t;
        Devices d(1, 3);
        Core core = withDevices(t, d);
        t.engine.listing = &d.system;
        MidiConfig& config = t.session->midiConfig;
        config.inDevice = 0;
        config.outDevice = c.outDevice;
        config.syncDevice = -1;
        loadMidiDeviceLists(core);
        t.engine.midiPortResult = c.firstResult;
        openMidiPorts(core);
        t.engine.midiPortResult = 1;
        if (c.lost) midiConnectionLost(core);
        EXPECT_EQ(t.log.named("showMessageBox").size(),
                  (c.firstResult == 0 || c.outDevice < 0 ? 1u : 0u) + (c.lost && c.outDevice >= 0))
            << c.name;
        if (c.lost && c.outDevice >= 0) {
            EXPECT_EQ(t.log.named("showMessageBox").back().text, kLostWarning) << c.name;
        }
        for (const auto& [device, name] : c.renamed) d.system.renameOutputDevice(device, name);
        t.log.clear();
        std::vector<std::size_t> sentBefore;
        for (int device = 0; device < 3; ++device) {
            sentBefore.push_back(std::ranges::count(d.system.sent(device), kProbe));
        }

        reopenMidiPortsForPlay(core);

        std::vector<Call> opened;
        for (const std::string& device : c.opened) opened.push_back({"OpenMidiPort32", {}, device});
        EXPECT_EQ(t.log.named("OpenMidiPort32"), opened) << c.name;
        const std::vector<Call> warning{{"showMessageBox", {}, kWarning}};
        EXPECT_EQ(t.log.named("showMessageBox"), c.warned ? warning : std::vector<Call>{})
            << c.name;
        // The input is opened again by its name too.
        EXPECT_TRUE(d.in.isOpen()) << c.name;
        std::vector<std::size_t> probes;
        for (int device = 0; device < 3; ++device) {
            probes.push_back(std::ranges::count(d.system.sent(device), kProbe) -
                             sentBefore[device]);
        }
        EXPECT_EQ(probes, c.probed) << c.name << ": probes at Play, by device";
    }
}

std::size_t boxes(const test::TestCore& t) {
    return t.log.named("showMessageBox").size();
}

// Devices "In 0" and "Out 0".."Out 2"; the input, "Out 1" as the sequencer device and the sync
// device chosen; the lists read at start-up.
struct Chosen {
    explicit Chosen(int16_t syncDevice) {
        t.engine.listing = &d.system;
        MidiConfig& config = t.session->midiConfig;
        config.inDevice = 0;
        config.outDevice = 1;
        config.syncDevice = syncDevice;
        loadMidiDeviceLists(core);
    }
    test::TestCore t;
    Devices d{1, 3};
    Core core = withDevices(t, d);
};

// A failure the user has been told of is not told again at each Play, which then starts at once;
// a device failing that was not told of, or failing again after it opened, is.
TEST(ReopenMidiPortsForPlay, WarnsOncePerFailure) {
    Chosen chosen(2);
    test::TestCore& t = chosen.t;
    Devices& d = chosen.d;
    Core& core = chosen.core;
    d.system.renameInputDevice(0, "away");
    MidiInit(core);
    ASSERT_EQ(boxes(t), 1u);
    for (int play = 1; play <= 3; ++play) {
        reopenMidiPortsForPlay(core);
        EXPECT_EQ(boxes(t), 1u) << "play " << play;
    }
    EXPECT_EQ(t.log.named("OpenMidiPort32").size(), 4u) << "each Play tries again";

    t.engine.midiPortResult = 0;
    reopenMidiPortsForPlay(core);
    EXPECT_EQ(boxes(t), 2u) << "the sequencer port fails too";
    t.engine.midiPortResult = 1;
    reopenMidiPortsForPlay(core);
    EXPECT_EQ(boxes(t), 2u) << "only the input, told of, still fails";

    d.system.renameInputDevice(0, "In 0");
    reopenMidiPortsForPlay(core);
    EXPECT_TRUE(d.in.isOpen());
    d.system.renameInputDevice(0, "away");
    midiConnectionLost(core);
    ASSERT_EQ(boxes(t), 3u);
    reopenMidiPortsForPlay(core);
    EXPECT_EQ(boxes(t), 3u) << "the loss told of every device";
    d.system.renameInputDevice(0, "In 0");
    reopenMidiPortsForPlay(core);
    d.system.renameInputDevice(0, "away");
    closeMidiPorts(core);
    openMidiPorts(core);
    EXPECT_EQ(boxes(t), 4u) << "every device opened since: a new failure";
}

// A MIDI system that runs but refuses the program (a JACK server that refuses its client) is a
// failure of its own: told once, at the next opening, also when the devices' absence was told
// before (a start before the server), and not again while the same refusal lasts.
TEST(ReopenMidiPortsForPlay, TellsOfARefusalOnceEvenAfterTheDevicesWereToldOf) {
    Chosen chosen(2);
    test::TestCore& t = chosen.t;
    LoopbackSystem& system = chosen.d.system;
    Core& core = chosen.core;
    system.setAnswering(false);
    MidiInit(core);
    ASSERT_EQ(boxes(t), 1u);
    reopenMidiPortsForPlay(core);
    ASSERT_EQ(boxes(t), 1u) << "told already";

    system.refuse();
    openAppearedMidiDevices(core);
    EXPECT_EQ(boxes(t), 1u) << "the watch's tries tell nothing";
    reopenMidiPortsForPlay(core);
    EXPECT_EQ(boxes(t), 2u) << "Play does not go on silently";
    reopenMidiPortsForPlay(core);
    EXPECT_EQ(boxes(t), 2u) << "the same refusal";

    system.setAnswering(true);
    reopenMidiPortsForPlay(core);
    EXPECT_EQ(t.session->midiUnopened, 0);
    system.refuse();
    system.setAnswering(true);
    closeMidiPorts(core);
    openMidiPorts(core);
    EXPECT_EQ(boxes(t), 2u) << "refused and let in again before the opening: nothing failed";
}

// An opening the MIDI system put off (a JACK server that paused for less than a second, which used
// up the action's allowance) is no failure: MIDI Setup's OK says nothing, and the watch's next try
// opens the devices, again without a box.
TEST(OpenMidiPorts, AnOpeningPutOffFailsQuietlyAndTheWatchOpensItsDevices) {
    Chosen chosen(2);
    test::TestCore& t = chosen.t;
    LoopbackSystem& system = chosen.d.system;
    Core& core = chosen.core;
    MidiInit(core);
    ASSERT_EQ(t.session->midiUnopened, 0);
    ASSERT_EQ(boxes(t), 0u);

    closeMidiPorts(core);
    // What this opening asks of the system: the program's own send device and the input.
    system.putOff(2);
    EXPECT_FALSE(openMidiPorts(core));
    EXPECT_NE(t.session->midiUnopened, 0) << "awaited by the watch";
    EXPECT_EQ(boxes(t), 0u);
    openAppearedMidiDevices(core);
    EXPECT_EQ(t.session->midiUnopened, 0);
    EXPECT_EQ(boxes(t), 0u);

    closeMidiPorts(core);
    system.renameOutputDevice(1, "away");
    openMidiPorts(core);
    EXPECT_EQ(boxes(t), 1u) << "a device that fails later is told of";
}

// A port that registers while the ports open moves the chosen device down the list: the device is
// still the one reached, by its name, and nothing goes to the newcomer at its old place.
TEST(OpenMidiPorts, ADeviceThatMovedWhileOpeningIsStillReachedByItsName) {
    Chosen chosen(-1);
    test::TestCore& t = chosen.t;
    Devices& d = chosen.d;
    Core& core = chosen.core;
    t.engine.whileOpeningPort = [&] {
        d.system.renameOutputDevice(1, "newcomer");
        d.system.renameOutputDevice(2, "Out 1");
        t.engine.whileOpeningPort = nullptr;
    };

    EXPECT_TRUE(openMidiPorts(core));
    EXPECT_EQ(t.log.named("OpenMidiPort32"), (std::vector<Call>{{"OpenMidiPort32", {}, "Out 1"}}));
    EXPECT_EQ(boxes(t), 0u);
    EXPECT_TRUE(d.system.sent(1).empty()) << "nothing for the newcomer";
    EXPECT_EQ(std::ranges::count(d.system.sent(2), kProbe), 1);
}

// Started before any device was listed (no JACK server yet): the choice is kept, written back,
// and Play opens the stored positions once devices are present.
TEST(MidiInit, AStartBeforeAnyDeviceKeepsTheChoiceForPlay) {
    test::TestCore t;
    Devices d(0, 0);
    Core core = withDevices(t, d);
    MidiConfig& config = t.session->midiConfig;
    config.inDevice = 1;
    config.outDevice = 3;
    config.syncDevice = 2;
    loadMidiDeviceLists(core);
    MidiInit(core);
    EXPECT_EQ(t.log.named("showMessageBox"), (std::vector<Call>{{"showMessageBox", {}, kWarning}}));
    EXPECT_EQ((std::array{config.inDevice, config.outDevice, config.syncDevice}),
              (std::array<int16_t, 3>{1, 3, 2}));

    for (int i = 0; i < 2; ++i) d.system.addInputDevice("In " + std::to_string(i));
    for (int i = 0; i < 4; ++i) d.system.addOutputDevice("Out " + std::to_string(i));
    t.log.clear();
    reopenMidiPortsForPlay(core);

    EXPECT_EQ(t.log.named("OpenSyncPort32"), (std::vector<Call>{{"OpenSyncPort32", {}, "Out 2"}}));
    EXPECT_EQ(t.log.named("OpenMidiPort32"), (std::vector<Call>{{"OpenMidiPort32", {}, "Out 3"}}));
    EXPECT_TRUE(d.in.isOpen());
    EXPECT_EQ(std::ranges::count(d.system.sent(3), kProbe), 1);
    EXPECT_EQ(boxes(t), 0u);
}

// Started with outputs listed but no input: the run goes without one, which is no failure, and
// an input that appears later, even at the stored position, is not opened; the stored choice
// keeps the input.
TEST(MidiInit, AStartWithoutInputsRunsWithoutOne) {
    test::TestCore t;
    Devices d(0, 2);
    Core core = withDevices(t, d);
    t.engine.listing = &d.system;
    const MidiDeviceNumbers stored{.inDevice = 0, .outDevice = 1, .syncDevice = -1};
    t.session->storedMidiDevices = stored;
    setDeviceNumbers(t.session->midiConfig, stored);
    loadMidiDeviceLists(core);
    MidiInit(core);
    EXPECT_EQ(t.session->midiConfig.inDevice, -1);
    EXPECT_EQ(t.session->storedMidiDevices, stored);
    EXPECT_EQ(boxes(t), 0u);
    EXPECT_EQ(std::ranges::count(d.system.sent(1), kProbe), 2);

    d.system.addInputDevice("In 0");
    midiConnectionLost(core);
    openAppearedMidiDevices(core);
    EXPECT_EQ(t.session->midiUnopened, 0);
    EXPECT_FALSE(d.in.isOpen());
    midiConnectionLost(core);
    reopenMidiPortsForPlay(core);
    EXPECT_EQ(t.session->midiUnopened, 0);
    EXPECT_FALSE(d.in.isOpen());
    EXPECT_EQ(boxes(t), 2u) << "the two losses only";
}

// Devices that appear at once, and what is open after the look that follows: the sequencer
// port's device ("" for none) and whether the input is.
struct Appearing {
    std::vector<std::string> inputs;
    std::vector<std::string> outputs;
    const char* output;
    bool input;
};

struct LateStartCase {
    const char* name;
    MidiDeviceNumbers stored;
    bool answering;  // at start-up: a JACK server with no client yet, else no server
    std::vector<Appearing> steps;
};

// Started before the devices (a session that brings up the server, a controller "kdev" with an
// out and an in port, then a synth "krec"): no stored number is taken as a position in a list
// that does not list every chosen device yet, so nothing opens before; then the chosen devices
// open, and the lists are kept. The one warning is start-up's.
TEST(MidiInit, AStartBeforeTheDevicesOpensTheStoredOnesOnceAllAreListed) {
    const MidiDeviceNumbers inOutSync{.inDevice = 0, .outDevice = 1, .syncDevice = -1};
    const LateStartCase cases[] = {
        {"the controller first",
         inOutSync,
         false,
         {{{"kdev:out"}, {"kdev:in"}, "", false}, {{}, {"krec:in"}, "krec:in", true}}},
        {"the controller first, the server there",
         inOutSync,
         true,
         {{{"kdev:out"}, {"kdev:in"}, "", false}, {{}, {"krec:in"}, "krec:in", true}}},
        // Positions are in the order the system lists the devices, whatever order they came in.
        {"the synth first",
         inOutSync,
         false,
         {{{}, {"krec:in"}, "", false}, {{"kdev:out"}, {"kdev:in"}, "krec:in", true}}},
        {"three outputs, the chosen one last",
         {.inDevice = -1, .outDevice = 2, .syncDevice = -1},
         false,
         {{{}, {"a:in"}, "", false}, {{}, {"b:in"}, "", false}, {{}, {"c:in"}, "c:in", false}}},
        {"an input after the outputs",
         {.inDevice = 1, .outDevice = 0, .syncDevice = -1},
         true,
         {{{"kdev:out"}, {"krec:in"}, "", false}, {{"pads:out"}, {}, "krec:in", true}}},
    };
    for (const LateStartCase& c : cases) {
        test::TestCore t;
        Devices d(0, 0);
        Core core = withDevices(t, d);
        t.engine.listing = &d.system;
        t.session->storedMidiDevices = c.stored;
        setDeviceNumbers(t.session->midiConfig, c.stored);
        d.system.setAnswering(c.answering);
        loadMidiDeviceLists(core);
        MidiInit(core);
        d.system.setAnswering(true);
        for (const Appearing& step : c.steps) {
            const std::string when = std::string(c.name) + ", after " +
                                     (step.outputs.empty() ? step.inputs : step.outputs).front();
            for (const std::string& name : step.inputs) d.system.addInputDevice(name);
            for (const std::string& name : step.outputs) d.system.addOutputDevice(name);
            t.log.clear();

            openAppearedMidiDevices(core);

            const std::vector<Call> opened = t.log.named("OpenMidiPort32");
            EXPECT_EQ(opened.empty() ? "" : opened.back().text, step.output) << when;
            EXPECT_EQ(d.in.isOpen(), step.input) << when;
            EXPECT_EQ(t.session->midiListsKept, *step.output != '\0') << when;
        }
        EXPECT_EQ(t.session->midiUnopened, 0) << c.name;
        EXPECT_EQ(deviceNumbers(t.session->midiConfig), c.stored) << c.name;
        EXPECT_EQ(t.log.named("showMessageBox"), std::vector<Call>{}) << c.name;
    }
}

// What the engine's ports and the input were opened on by one step ("" for no opening).
struct Openings {
    std::string sequencer;
    std::string sync;
    bool input = false;
    bool operator==(const Openings&) const = default;
    friend void PrintTo(const Openings& o, std::ostream* os) {
        *os << "{sequencer \"" << o.sequencer << "\", sync \"" << o.sync << "\", input "
            << (o.input ? "open" : "closed") << "}";
    }
};

Openings openedSince(const test::TestCore& t, const test::Devices& d) {
    const auto last = [&](const char* call) {
        const std::vector<Call> calls = t.log.named(call);
        return calls.empty() ? std::string{} : calls.back().text;
    };
    return {last("OpenMidiPort32"), last("OpenSyncPort32"), d.in.isOpen()};
}

struct PlayAwaitsCase {
    const char* name;
    MidiDeviceNumbers stored;
    Appearing atPlay;  // listed when Play is pressed (`output`, `input` unused)
    Openings played;   // opened by Play
    Appearing later;   // appears while playing
    Openings after;    // opened by the look that follows
};

// Started before the devices, with a chosen device that does not come: Play opens each chosen
// device whose position is listed, whatever the others; the rest is awaited and opens when its
// position is listed. Only start-up's warning is shown.
TEST(MidiInit, PlayAfterAStartBeforeTheDevicesOpensWhatIsListedAndAwaitsTheRest) {
    const PlayAwaitsCase cases[] = {
        {"an input that is not there",
         {.inDevice = 0, .outDevice = 0, .syncDevice = -1},
         {{}, {"krec:in"}, "", false},
         {"krec:in", "", false},
         {{"kdev:out"}, {}, "", false},
         {"", "", true}},
        {"a sync output that is not there",
         {.inDevice = -1, .outDevice = 0, .syncDevice = 1},
         {{}, {"krec:in"}, "", false},
         {"krec:in", "", false},
         {{}, {"ksync:in"}, "", false},
         {"", "ksync:in", false}},
        {"a sequencer output that is not there",
         {.inDevice = 0, .outDevice = 1, .syncDevice = -1},
         {{"kdev:out"}, {"kfan:in"}, "", false},
         {"", "", true},
         {{}, {"krec:in"}, "", false},
         {"krec:in", "", true}},
    };
    for (const PlayAwaitsCase& c : cases) {
        test::TestCore t;
        Devices d(0, 0);
        Core core = withDevices(t, d);
        t.engine.listing = &d.system;
        setDeviceNumbers(t.session->midiConfig, c.stored);
        test::startBeforeTheDevices(core, d.system);
        for (const std::string& name : c.atPlay.inputs) d.system.addInputDevice(name);
        for (const std::string& name : c.atPlay.outputs) d.system.addOutputDevice(name);
        openAppearedMidiDevices(core);
        EXPECT_EQ(openedSince(t, d), Openings{}) << c.name << ": a look waits for all";
        t.log.clear();

        reopenMidiPortsForPlay(core);
        EXPECT_EQ(openedSince(t, d), c.played) << c.name << ", at Play";
        EXPECT_NE(t.session->midiUnopened, 0) << c.name << ": the rest is awaited";

        for (const std::string& name : c.later.inputs) d.system.addInputDevice(name);
        for (const std::string& name : c.later.outputs) d.system.addOutputDevice(name);
        t.log.clear();
        openAppearedMidiDevices(core);
        EXPECT_EQ(openedSince(t, d), c.after) << c.name << ", after it appeared";
        EXPECT_EQ(t.session->midiUnopened, 0) << c.name;
        EXPECT_EQ(deviceNumbers(t.session->midiConfig), c.stored) << c.name;
        EXPECT_EQ(t.log.named("showMessageBox"), std::vector<Call>{}) << c.name;
    }
}

// An input opened later drops what the program does not handle, as one opened at start-up does:
// one a look opens with the output, and one Play opened before any output was listed (which
// passes everything until the Sequencer Out opens).
TEST(MidiInit, AnInputOpenedLaterIsFilteredAsAtStartUp) {
    for (const bool beforeAnyOutput : {false, true}) {
        SCOPED_TRACE(beforeAnyOutput ? "opened at Play before any output" : "opened by a look");
        test::TestCore t;
        Devices d(0, 0);
        Core core = withDevices(t, d);
        configure(*t.session);
        setDeviceNumbers(t.session->midiConfig, {.inDevice = 0, .outDevice = 0, .syncDevice = -1});
        test::startBeforeTheDevices(core, d.system);
        d.system.addInputDevice("kdev:out");
        if (beforeAnyOutput) {
            reopenMidiPortsForPlay(core);
            ASSERT_TRUE(d.in.isOpen());
        }
        d.system.addOutputDevice("krec:in");
        openAppearedMidiDevices(core);
        ASSERT_TRUE(d.in.isOpen());
        ASSERT_EQ(t.session->midiUnopened, 0);
        d.in.setMessageEvents(false);

        d.system.inject(0, {0xB5, 7, 100});   // a controller off the control channel
        d.system.inject(0, {0xC0, 3});        // a program change
        d.system.inject(0, {0x90, 60, 100});  // a note on 103A's channel
        EXPECT_EQ(d.in.queueCount(), 1);
        EXPECT_EQ(d.in.currentMessage(), (MidiShortMessage{0x90, 60, 100}));
    }
}

// The device the sequencer port opens on at a start with these output devices and `stored`.
std::string sequencerAtAStart(const std::vector<std::string>& outputs, MidiDeviceNumbers stored) {
    test::TestCore t;
    Devices d(0, 0);
    for (const std::string& name : outputs) d.system.addOutputDevice(name);
    Core core = withDevices(t, d);
    setDeviceNumbers(t.session->midiConfig, stored);
    loadMidiDeviceLists(core);
    MidiInit(core);
    const std::vector<Call> opened = t.log.named("OpenMidiPort32");
    return opened.empty() ? std::string{} : opened.back().text;
}

// Started before the JACK server with Sequencer Out 1 and an input that never comes stored; the
// server and "krec" come up, Play (position 1 not listed yet), then "alpha", which sorts first:
// position 1 is "krec" with both there, as at a start with both; then a device that sorts first
// comes and one leaves: the position moves with its device, and the one that left stays listed.
TEST(LookForDeviceLists, AListThatGrowsTakesTheDevicesInTheSystemsOrder) {
    const MidiDeviceNumbers stored{.inDevice = 0, .outDevice = 1, .syncDevice = -1};
    test::TestCore t;
    Devices d(0, 0);
    Core core = withDevices(t, d);
    t.engine.listing = &d.system;
    t.session->storedMidiDevices = stored;
    setDeviceNumbers(t.session->midiConfig, stored);
    test::startBeforeTheDevices(core, d.system);
    d.system.addOutputDevice("krec");
    reopenMidiPortsForPlay(core);
    ASSERT_EQ(t.log.named("OpenMidiPort32").back().text, "");
    d.system.addOutputDevice("alpha");
    openAppearedMidiDevices(core);
    EXPECT_EQ(t.log.named("OpenMidiPort32").back().text, "krec");
    EXPECT_EQ(t.log.named("OpenMidiPort32").back().text,
              sequencerAtAStart({"alpha", "krec"}, stored));
    EXPECT_EQ(t.session->midiOutNames, (std::vector<std::string>{"alpha", "krec"}));

    d.system.removeOutputDevice("alpha");
    d.system.addOutputDevice("aaa");
    lookForDeviceLists(core);
    EXPECT_EQ(t.session->midiOutNames, (std::vector<std::string>{"aaa", "alpha", "krec"}));
    EXPECT_EQ(t.session->midiConfig.outDevice, 2);
    EXPECT_EQ(t.session->storedMidiDevices, stored) << "the file's are untouched";
}

struct AppearCase {
    const char* name;
    uint8_t away;  // the devices away at the opening (MidiDevice bits)
    bool back;     // listed again under their names when told
    bool lost;     // the connection was lost after the opening
    std::vector<Call> openings;
};

// Told that a device appeared, each chosen device that is not open is opened, by its name, and
// nothing else is touched; nothing is told.
TEST(OpenAppearedMidiDevices, OpensTheChosenDevicesThatAreNotOpen) {
    const AppearCase cases[] = {
        {"nothing away", 0, true, false, {}},
        {"the sync device came back",
         kSyncDeviceBit,
         true,
         false,
         {{"OpenSyncPort32", {}, "Out 2"}}},
        {"the sequencer device came back",
         kOutDeviceBit,
         true,
         false,
         {{"OpenMidiPort32", {}, "Out 1"}}},
        {"the input came back", kInDeviceBit, true, false, {}},
        // Nothing is listed under their names: nothing is tried, nothing handed to the engine.
        {"all still away", kSyncDeviceBit | kOutDeviceBit | kInDeviceBit, false, false, {}},
        {"after a loss",
         0,
         true,
         true,
         {{"OpenSyncPort32", {}, "Out 2"}, {"OpenMidiPort32", {}, "Out 1"}}},
    };
    for (const AppearCase& c : cases) {
        Chosen chosen(2);
        test::TestCore& t = chosen.t;
        Devices& d = chosen.d;
        Core& core = chosen.core;
        const auto rename = [&](bool away) {
            const auto named = [&](const std::string& name) { return away ? "away" : name; };
            if ((c.away & kSyncDeviceBit) != 0) d.system.renameOutputDevice(2, named("Out 2"));
            if ((c.away & kOutDeviceBit) != 0) d.system.renameOutputDevice(1, named("Out 1"));
            if ((c.away & kInDeviceBit) != 0) d.system.renameInputDevice(0, named("In 0"));
        };
        rename(true);
        openMidiPorts(core);
        if (c.lost) midiConnectionLost(core);
        if (c.back) rename(false);
        t.log.clear();

        openAppearedMidiDevices(core);

        std::vector<Call> openings = t.log.named("OpenSyncPort32");
        for (const Call& call : t.log.named("OpenMidiPort32")) openings.push_back(call);
        EXPECT_EQ(openings, c.openings) << c.name;
        EXPECT_EQ(d.in.isOpen(), (c.away & kInDeviceBit) == 0 || c.back) << c.name;
        EXPECT_EQ(t.session->midiUnopened, c.back ? 0 : c.away) << c.name;
        EXPECT_EQ(boxes(t), 0u) << c.name;
    }
}

TEST(CloseMidiPorts, ClosesThePortsAndTheInputButNotTheFilter) {
    test::TestCore t;
    configure(*t.session);
    openMidiPorts(t.core);
    t.log.clear();

    closeMidiPorts(t.core);

    EXPECT_EQ(t.log.calls(), (std::vector<Call>{{"CloseMidiPort32", {}}, {"CloseSyncPort32", {}}}));
    EXPECT_FALSE(t.midiIn.isOpen());
    t.midiIn.open("In A");
    t.midiIn.startDelivery();
    t.midiSystem->inject(0, {0xC0, 1});
    EXPECT_EQ(t.midiIn.queueCount(), 0);
}

struct ListCase {
    const char* name;
    int inputs;
    int outputs;
    std::array<int16_t, 3> stored;  // outDevice, syncDevice, inDevice
    std::array<int16_t, 3> kept;
};

TEST(LoadMidiDeviceLists, FillsTheListsAndBringsTheDevicesIntoRange) {
    const ListCase cases[] = {
        {"present devices stay", 2, 3, {1, 0, 1}, {1, 0, 1}},
        {"gone devices fall back to the last", 2, 3, {5, 3, 2}, {2, 2, 1}},
        {"none stays none", 2, 3, {-1, -1, -1}, {-1, -1, -1}},
        {"no devices listed yet keeps the choice", 0, 0, {0, 2, 0}, {0, 2, 0}},
        {"damaged indexes mean none", 2, 3, {-5, -2, -9}, {-1, -1, -1}},
    };
    for (const ListCase& c : cases) {
        test::TestCore t;
        Devices devices(c.inputs, c.outputs);
        Core core = withDevices(t, devices);
        MidiConfig& config = t.session->midiConfig;
        config.outDevice = c.stored[0];
        config.syncDevice = c.stored[1];
        config.inDevice = c.stored[2];

        loadMidiDeviceLists(core);

        EXPECT_EQ((std::array{config.outDevice, config.syncDevice, config.inDevice}), c.kept)
            << c.name;
        // Each list offers "(none)" first, then device d as entry d + 1.
        std::vector<std::string> inputs{"(none)"};
        for (int i = 0; i < c.inputs; ++i) inputs.push_back("In " + std::to_string(i));
        std::vector<std::string> outputs{"(none)"};
        for (int i = 0; i < c.outputs; ++i) outputs.push_back("Out " + std::to_string(i));
        const test::FakeMidiSetup& setup = t.midiSetup;
        EXPECT_EQ(setup[MidiSetupList::ComboMidiIn].entries, inputs) << c.name;
        EXPECT_EQ(setup[MidiSetupList::ComboMidiOut].entries, outputs) << c.name;
        EXPECT_EQ(setup[MidiSetupList::ComboSyncOut].entries, outputs) << c.name;
        EXPECT_EQ(setup[MidiSetupList::ComboMidiOut].selected, c.kept[0] + 1) << c.name;
        EXPECT_EQ(setup[MidiSetupList::ComboSyncOut].selected, c.kept[1] + 1) << c.name;
        EXPECT_EQ(setup[MidiSetupList::ComboMidiIn].selected, c.kept[2] + 1) << c.name;
    }
}

class CountingListener : public MidiInputListener {
public:
    void messagesWaiting() override { ++calls; }
    int calls = 0;
};

TEST(MidiMsgEnable, DiscardsWhatWaitsThenSwitchesTheMessageEvents) {
    test::TestCore t;
    CountingListener listener;
    t.midiIn.setMessageListener(&listener);
    t.midiIn.open("In A");
    t.midiIn.startDelivery();
    for (uint8_t note : {60, 61, 62}) t.midiSystem->inject(0, {0x90, note, 100});
    // An arrival while the queue is emptied is dropped with it.
    bool arrived = false;
    t.pump.onYield = [&t, &arrived] {
        if (!std::exchange(arrived, true)) t.midiSystem->inject(0, {0x90, 63, 100});
    };

    MidiMsgEnable(t.core, true);
    EXPECT_EQ(t.midiIn.queueCount(), 0);
    EXPECT_EQ(count(t.log, "yieldAll"), 3u);
    t.pump.onYield = nullptr;
    t.midiSystem->inject(0, {0x90, 64, 100});
    EXPECT_EQ(t.midiIn.queueCount(), 1);
    EXPECT_EQ(listener.calls, 1);

    MidiMsgEnable(t.core, false);
    EXPECT_EQ(t.midiIn.queueCount(), 0);
    t.midiSystem->inject(0, {0x90, 65, 100});
    EXPECT_EQ(t.midiIn.queueCount(), 1) << "kept for polling";
    EXPECT_EQ(listener.calls, 1);

    t.midiIn.close();
    t.midiIn.setMessageListener(nullptr);
}

TEST(MidiMsgEnable, SwitchingEventsOnPassesTheControlChannelsControllersAgain) {
    test::TestCore t;
    t.session->midiConfig.controlChannel = 3;
    t.midiIn.open("In A");
    t.midiIn.startDelivery();
    t.midiIn.setStatusFilter(0xB3, true);  // as song playback without recording leaves it

    MidiMsgEnable(t.core, false);
    t.midiSystem->inject(0, {0xB3, 20, 64});
    EXPECT_EQ(t.midiIn.queueCount(), 0) << "polling changes nothing";

    MidiMsgEnable(t.core, true);
    t.midiSystem->inject(0, {0xB3, 20, 64});
    EXPECT_EQ(t.midiIn.queueCount(), 1);
}

TEST(KillSlidingNotes, SilencesHeldSlideNotesOnTheModulesOwnChannel) {
    test::TestCore t;
    Session& s = *t.session;
    s.perfRecord.m103[1].channel = 5;
    s.midiConfig.channel = {0, 7, 9};
    t.midiOut.selectSendDevice("Out A");

    killSlidingNotes(t.core);
    EXPECT_TRUE(t.midiSystem->sent(0).empty()) << "no slide note is held";

    s.slideNote = {0, 40};
    killSlidingNotes(t.core);
    EXPECT_EQ(t.midiSystem->sent(0), (Sent{{0x95, 40, 0}}));
}

}  // namespace
}  // namespace kelmora
