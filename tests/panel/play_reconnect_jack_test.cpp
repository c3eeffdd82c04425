#include <gtest/gtest.h>
#include <jack/jack.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "busy_pattern.h"
#include "call_log.h"
#include "connection_news.h"
#include "core/midi_ports.h"
#include "engine/realtime_engine.h"
#include "fake_event_pump.h"
#include "fake_hooks.h"
#include "fake_panel_view.h"
#include "jack_receiver.h"
#include "jack_sender.h"
#include "jack_server.h"
#include "midi/jack_system.h"
#include "midi/midi_input.h"
#include "midi/midi_output.h"
#include "midi_device_named.h"
#include "midisetup/midi_setup.h"
#include "notification_pump.h"
#include "panel/performance_panel.h"
#include "temp_folder.h"

// Play through a JACK server as the program does: the panel, the real engine and JACK ports,
// with a receiver as the chosen device that goes away and comes back.

namespace kelmora::test {
namespace {

const std::string kWarning =
    "Warning: Can't open selected MIDI Device(s) or No MIDI Device(s) Selected.\n"
    "MIDI has been disabled.  Select Midi Devices from Midi Setup.";

bool hasStop(const std::vector<MessageBytes>& messages) {
    return std::ranges::find(messages, MessageBytes{0xFC}) != messages.end();
}

bool startsAndClocks(const std::vector<MessageBytes>& messages) {
    const auto start = std::ranges::find(messages, MessageBytes{0xFA});
    return start != messages.end() && std::count(start, messages.end(), MessageBytes{0xF8}) >= 6;
}

// What a device heard from the moment it joined a run while playing: Stop first of all when it
// was connected again (it lost the connection while running and missed the Stop), the clocks left
// of the 16th, then one Song Position Pointer and Continue before the next 16th's clock, and only
// clocks after them.
void expectJoinedInStep(std::vector<MessageBytes> heard, bool connectedAgain) {
    if (connectedAgain) {
        ASSERT_FALSE(heard.empty());
        EXPECT_EQ(heard.front(), MessageBytes{0xFC}) << "first of all";
        heard.erase(heard.begin());
    }
    const auto position =
        std::ranges::find_if(heard, [](const MessageBytes& m) { return m != MessageBytes{0xF8}; });
    EXPECT_LE(position - heard.begin(), 5) << "clocks before the next 16th";
    std::erase(heard, MessageBytes{0xF8});
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].front(), 0xF2);
    EXPECT_EQ(heard[1], MessageBytes{0xFB});
}

// The program's parts over a JACK MIDI system, made as main() makes them.
struct JackProgram {
    JackProgram() {
        midi.setConnectionListener(&news);
        panel.setCore(core, delayWatch);
        panel.setNavWatch(navWatch);
        s.perfRecord.tempo = 120;
    }

    // The chosen devices, the receiver as the output unless told otherwise: start-up.
    void startUp(const std::string& input = {}, const std::string& sync = {},
                 const std::string& output = JackReceiver::kPortName) {
        loadMidiDeviceLists(core);
        s.midiConfig.outDevice = static_cast<int16_t>(deviceNamed(midi, output));
        s.midiConfig.inDevice =
            static_cast<int16_t>(input.empty() ? -1 : deviceNamed(midi, input, true));
        s.midiConfig.syncDevice = static_cast<int16_t>(sync.empty() ? -1 : deviceNamed(midi, sync));
        ASSERT_GE(s.midiConfig.outDevice, 0);
        ASSERT_EQ(s.midiConfig.inDevice < 0, input.empty());
        ASSERT_EQ(s.midiConfig.syncDevice < 0, sync.empty());
        ASSERT_TRUE(openMidiPorts(core));
    }
    // What the connection watch does on the window thread each time it is told that a device
    // appeared, until `done` holds after at least one telling.
    void hearUntil(const std::function<bool()>& done = [] { return true; }) {
        bool told = false;
        ASSERT_TRUE(waitUntil([&] {
            if (news.appeared.exchange(false)) {
                told = true;
                midi.reconnectReturnedDevices();
                openAppearedMidiDevices(core);
            }
            return told && done();
        }));
    }
    std::vector<Call> boxes() const { return log.named("showMessageBox"); }

    ConnectionNews news;
    JackMidiSystem midi;
    RealtimeEngine engine{midi};
    MidiInput midiIn{midi};
    MidiOutput midiOut{midi};
    CallLog log;
    Session s;
    FakeMainWindow mainWindow{log};
    ScriptedPump pump{log};
    FakeMidiSetup midiSetup{log};
    TempFolder folder;
    FakePanelView view;
    PerformancePanel panel{view, s, engine, pump};
    Core core{s, engine, panel, mainWindow, pump, midiIn, midiOut, midiSetup, folder.path()};
    ManualStopWatch delayWatch;
    ManualStopWatch navWatch;
};

// The program, ended as a test ends it: playback stopped, the ports closed, the watch detached.
struct EndedProgram : JackProgram {
    ~EndedProgram() {
        if (s.bPlaying) panel.playButton();
        closeMidiPorts(core);
        midi.setConnectionListener(nullptr);
    }
};

struct PlayThroughJack : ::testing::Test, EndedProgram {};

// The server killed while playing and started again: playback stops with one box, and the next
// Play reaches the receiver on the new server with Start and clocks, no MIDI Setup needed. While
// the server is still away, Play starts at once without a word more: the box told of it.
TEST_F(PlayThroughJack, PlayConnectsAgainOnceTheServerIsBack) {
    auto server = std::make_unique<JackServer>();
    std::optional<JackReceiver> receiver(std::in_place);
    startUp();
    panel.playButton();
    ASSERT_TRUE(waitUntil([&] { return startsAndClocks(receiver->messages()); }));

    receiver.reset();
    server.reset();
    ASSERT_TRUE(waitUntil([&] { return news.lost.load(); }));
    midiConnectionLost(core);
    EXPECT_FALSE(s.bPlaying);
    ASSERT_EQ(boxes().size(), 1u);

    panel.playButton();
    EXPECT_TRUE(s.bPlaying);
    EXPECT_EQ(boxes().size(), 1u);
    panel.playButton();

    server = std::make_unique<JackServer>();
    receiver.emplace();
    panel.playButton();
    EXPECT_EQ(boxes().size(), 1u);
    EXPECT_TRUE(waitUntil([&] { return startsAndClocks(receiver->messages()); }));
}

// The input device, a client ahead of the program's in JACK's graph, holds it up past the loss
// bound while playing, notes sounding: a loss, one box, playback stopped. Once the input goes on,
// the connection watch's tries (once a second) reach the device through a new client, with no
// Play: it hears Stop and the end of every note it was left with, within about a second, and no
// clock after; the panel stays stopped, and no other box comes.
TEST_F(PlayThroughJack, ALossEndsTheNotesAndTheRunItLeftOnceTheDeviceCanBeReached) {
    using std::chrono::milliseconds;
    using std::chrono::steady_clock;
    const JackServer server;
    const JackReceiver receiver;
    JackSender feeding(true, "feeding");
    startUp("feeding:out");
    loadBusyPattern(engine);
    panel.playButton();
    ASSERT_TRUE(waitUntil([&] { return startsAndClocks(receiver.messages()); }));
    // The connection watch: a loss at once, its check and tries once a second.
    auto nextLook = steady_clock::now();
    const auto watchUntil = [&](const std::function<bool()>& done, milliseconds bound) {
        return waitUntil(
            [&] {
                if (news.lost.exchange(false)) midiConnectionLost(core);
                if (steady_clock::now() >= nextLook) {
                    nextLook += milliseconds(1000);
                    const bool awaiting = s.midiUnopened != 0;
                    midi.awaitDevices(awaiting);
                    if (awaiting) openAppearedMidiDevices(core);
                }
                return done();
            },
            bound);
    };

    feeding.holdCycles(true);
    ASSERT_TRUE(watchUntil([&] { return !boxes().empty(); }, milliseconds(20'000)));
    const std::size_t atTheLoss = receiver.messages().size();
    ASSERT_NE(leftSounding(receiver.messages()), (std::set<std::pair<int, int>>{}))
        << "no note sounding at the loss";
    watchUntil([] { return false; }, milliseconds(1500));
    feeding.holdCycles(false);
    const auto goesOn = steady_clock::now();
    const auto afterTheLoss = [&] {
        const std::vector<MessageBytes> heard = receiver.messages();
        return std::vector<MessageBytes>(heard.begin() + static_cast<std::ptrdiff_t>(atTheLoss),
                                         heard.end());
    };
    EXPECT_TRUE(watchUntil(
        [&] { return hasStop(afterTheLoss()) && leftSounding(receiver.messages()).empty(); },
        milliseconds(5000)));
    const auto ended = steady_clock::now() - goesOn;
    EXPECT_LT(ended, milliseconds(2500))
        << std::chrono::duration_cast<milliseconds>(ended).count() << " ms";
    watchUntil([] { return false; }, milliseconds(500));
    const std::vector<MessageBytes> heard = afterTheLoss();
    EXPECT_EQ(std::ranges::count_if(
                  heard, [](const MessageBytes& m) { return m.size() == 1 && m[0] != 0xFC; }),
              0)
        << "a clock, Start or Continue after the loss";
    EXPECT_EQ(leftSounding(receiver.messages()), (std::set<std::pair<int, int>>{}));
    EXPECT_FALSE(s.bPlaying);
    EXPECT_EQ(boxes().size(), 1u);
}

// The receiver's client closed and opened again under the same name: playback goes on while it
// is away, it is reached again as soon as the window thread hears of its port, in step: Stop
// before anything (no clock handed over before it was connected again reaches it), Song Position
// Pointer and Continue, then the clocks. The next Play reaches it too, without a box.
TEST_F(PlayThroughJack, AReceiverThatComesBackIsReachedAgainInStep) {
    const JackServer server;
    std::optional<JackReceiver> receiver(std::in_place);
    startUp();
    panel.playButton();
    ASSERT_TRUE(waitUntil([&] { return startsAndClocks(receiver->messages()); }));

    receiver.reset();
    EXPECT_FALSE(midiOut.devicesConnected());
    EXPECT_TRUE(s.bPlaying);
    news.appeared = false;
    receiver.emplace();
    hearUntil([&] { return std::ranges::count(receiver->messages(), MessageBytes{0xF8}) >= 12; });
    EXPECT_TRUE(midiOut.devicesConnected());
    expectJoinedInStep(receiver->messages(), true);

    panel.playButton();
    receiver.reset();
    receiver.emplace();
    panel.playButton();
    EXPECT_TRUE(waitUntil([&] { return startsAndClocks(receiver->messages()); }));
    EXPECT_EQ(boxes(), std::vector<Call>{});
}

// The chosen input device away at Play: one warning, and playback starts. Once it is back, the
// window thread hears of its port and opens it, so that what it plays is heard at once, without
// another Play.
TEST_F(PlayThroughJack, AnInputThatComesBackAfterAFailedPlayIsHeard) {
    const JackServer server;
    const JackReceiver receiver;
    std::optional<JackSender> keys(std::in_place);
    startUp(JackSender::kPortName);
    keys.reset();

    panel.playButton();
    EXPECT_TRUE(s.bPlaying);
    EXPECT_EQ(boxes(), (std::vector<Call>{{"showMessageBox", {}, kWarning}}));
    EXPECT_FALSE(midiIn.isOpen());

    // Its client comes back as a synthesizer does: the port first, the activation later. JACK
    // tells of the port at the activation; a try before it (the watch tries once a second) fails.
    keys.emplace(false);
    openAppearedMidiDevices(core);
    EXPECT_FALSE(midiIn.isOpen()) << "no port of an inactive client connects";
    news.appeared = false;
    keys->activate();
    hearUntil([&] { return midiIn.isOpen(); });
    const auto controller = static_cast<uint8_t>(0xB0 + s.midiConfig.controlChannel);
    keys->send({controller, 7, 100});
    EXPECT_TRUE(waitUntil([&] { return midiIn.queueCount() > 0; }));
    EXPECT_EQ(midiIn.currentMessage(), (MidiShortMessage{controller, 7, 100}));
    EXPECT_TRUE(s.bPlaying);
    EXPECT_EQ(boxes().size(), 1u);
}

int clocksAfter(const std::vector<MessageBytes>& messages, std::size_t from) {
    return static_cast<int>(std::count(messages.begin() + static_cast<std::ptrdiff_t>(from),
                                       messages.end(), MessageBytes{0xF8}));
}

// The Sync Only device (drum) and the Sequencer Out (synth) on clients of their own, the drum
// listed first. The drum away at Play: one box, the synth plays; the drum comes back while
// playing, where JACK lists it now: it joins in step and gets each clock once, the synth keeps
// its own, and both get Stop and, at the next Play, Start.
TEST_F(PlayThroughJack, TheSyncDeviceThatComesBackWhilePlayingGetsTheClockOnce) {
    const JackServer server;
    std::optional<JackReceiver> drum(std::in_place, 4096, "drum");
    const JackReceiver synth(4096, "synth");
    loadMidiDeviceLists(core);
    ASSERT_EQ(s.midiOutNames, (std::vector<std::string>{"drum:in", "synth:in"}));
    setDeviceNumbers(s.midiConfig, {.inDevice = -1, .outDevice = 1, .syncDevice = 0});
    ASSERT_TRUE(openMidiPorts(core));
    drum.reset();
    panel.playButton();
    ASSERT_EQ(boxes().size(), 1u);
    ASSERT_TRUE(waitUntil([&] { return startsAndClocks(synth.messages()); }));

    drum.emplace(4096, "drum");
    hearUntil([&] { return clocksAfter(drum->messages(), 0) >= 48; });
    const std::size_t synthBefore = synth.messages().size();
    const std::size_t drumBefore = drum->messages().size();
    ASSERT_TRUE(waitUntil([&] { return clocksAfter(synth.messages(), synthBefore) >= 48; }));
    panel.playButton();
    ASSERT_TRUE(waitUntil([&] { return hasStop(drum->messages()) && hasStop(synth.messages()); }));
    const int drumClocks = clocksAfter(drum->messages(), drumBefore);
    const int synthClocks = clocksAfter(synth.messages(), synthBefore);
    EXPECT_NEAR(drumClocks, synthClocks, 3) << "neither silent nor doubled";
    const std::vector<MessageBytes> joined = drum->messages();
    ASSERT_FALSE(joined.empty());
    EXPECT_EQ(std::ranges::find(joined, MessageBytes{0xFB}) != joined.end(), true);

    const std::size_t drumStopped = drum->messages().size();
    panel.playButton();
    EXPECT_TRUE(waitUntil([&] {
        const std::vector<MessageBytes> now = drum->messages();
        return startsAndClocks({now.begin() + static_cast<std::ptrdiff_t>(drumStopped), now.end()});
    }));
    EXPECT_EQ(boxes().size(), 1u);
}

// The only chosen device away at Play, with nothing else of the program open: its client stays
// in JACK's graph while the device is awaited (the connection watch asks for that), so the
// device is opened when it comes back, and joins in step: Song Position Pointer, Continue, then
// the clocks. Opened for the first time in this run, it needs no Stop.
TEST_F(PlayThroughJack, TheOnlyChosenDeviceThatComesBackWhilePlayingJoinsInStep) {
    const JackServer server;
    std::optional<JackReceiver> receiver(std::in_place);
    startUp();
    receiver.reset();
    panel.playButton();
    EXPECT_TRUE(s.bPlaying);
    ASSERT_EQ(boxes().size(), 1u);
    midi.awaitDevices(true);

    receiver.emplace();
    hearUntil([&] { return clocksAfter(receiver->messages(), 0) >= 12; });
    expectJoinedInStep(receiver->messages(), false);
    midi.awaitDevices(false);
}

// Someone else (a patchbay) takes the program's output off the device that stays: it stays off
// while another client joins and is told of. When the patchbay connects it again, the device
// hears Stop first and joins in step: Song Position Pointer and Continue, once.
TEST_F(PlayThroughJack, AConnectionTakenOffStaysOffAndJoinsInStepWhenPutBack) {
    const JackServer server;
    const JackReceiver receiver;
    startUp();
    panel.playButton();
    ASSERT_TRUE(waitUntil([&] { return startsAndClocks(receiver.messages()); }));

    const JackSender patchbay(true, "patchbay");
    ASSERT_EQ(jack_disconnect(patchbay.client(), "Kelmora:out 1", JackReceiver::kPortName), 0);
    news.appeared = false;
    const JackSender newcomer(true, "newcomer");
    hearUntil();
    const std::size_t offAt = receiver.messages().size();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_LE(clocksAfter(receiver.messages(), offAt), 1) << "at most one already on its way";

    const std::size_t backAt = receiver.messages().size();
    ASSERT_EQ(jack_connect(patchbay.client(), "Kelmora:out 1", JackReceiver::kPortName), 0);
    ASSERT_TRUE(waitUntil([&] { return clocksAfter(receiver.messages(), backAt) >= 12; }));
    const std::vector<MessageBytes> heard = receiver.messages();
    expectJoinedInStep({heard.begin() + static_cast<std::ptrdiff_t>(backAt), heard.end()}, true);
}

// A patchbay routes the Sequencer Out's port to a second synth too. MIDI Setup's OK closes every
// port and opens them again: the second synth's connection stays and keeps hearing the clock, as
// the device does; the program ends only the connection it made.
TEST_F(PlayThroughJack, APatchbaysConnectionOutlastsMidiSetupsOk) {
    const JackServer server;
    const JackReceiver receiver;
    const JackReceiver second(4096, "second");
    const JackSender patchbay(true, "patchbay");
    startUp();
    ASSERT_EQ(jack_connect(patchbay.client(), "Kelmora:out 1", "second:in"), 0);
    panel.playButton();
    ASSERT_TRUE(waitUntil([&] { return startsAndClocks(second.messages()); }));

    closeMidiPorts(core);
    ASSERT_TRUE(openMidiPorts(core));
    EXPECT_EQ(patchbay.connectionsOf("Kelmora:out 1"),
              (std::vector<std::string>{"receiver:in", "second:in"}));
    const std::size_t deviceAt = receiver.messages().size();
    const std::size_t secondAt = second.messages().size();
    EXPECT_TRUE(waitUntil([&] {
        return clocksAfter(receiver.messages(), deviceAt) >= 24 &&
               clocksAfter(second.messages(), secondAt) >= 24;
    }));
}

// The chosen device away at Play, which closes the ports and opens what is listed: the port keeps
// the patchbay's connection to a second synth, and once the device comes back both hear the
// clock from the same port.
TEST_F(PlayThroughJack, APatchbaysConnectionOutlastsAPlayWhileTheDeviceIsAway) {
    const JackServer server;
    std::optional<JackReceiver> receiver(std::in_place);
    const JackReceiver second(4096, "second");
    const JackSender patchbay(true, "patchbay");
    startUp();
    ASSERT_EQ(jack_connect(patchbay.client(), "Kelmora:out 1", "second:in"), 0);
    receiver.reset();
    panel.playButton();
    ASSERT_EQ(boxes().size(), 1u);
    midi.awaitDevices(true);
    EXPECT_EQ(patchbay.connectionsOf("Kelmora:out 1"), std::vector<std::string>{"second:in"});

    news.appeared = false;
    receiver.emplace();
    hearUntil([&] {
        return clocksAfter(receiver->messages(), 0) >= 24 &&
               clocksAfter(second.messages(), 0) >= 24;
    });
    EXPECT_EQ(patchbay.connectionsOf("Kelmora:out 1"),
              (std::vector<std::string>{"receiver:in", "second:in"}));
    midi.awaitDevices(false);
}

// Each output port keeps its role, which a patchbay stores by the port's name: "out 1" carries
// the Sequencer Out (synth), "out 2" the Sync Only device (drum) when it is another one, whatever
// order they opened in: both there at start-up, the drum away at a Play and back while playing,
// no sync device, and the synth as both (one connection, from "out 1").
TEST_F(PlayThroughJack, EachOutputPortKeepsItsRole) {
    const JackServer server;
    std::optional<JackReceiver> drum(std::in_place, 4096, "drum");
    const JackReceiver synth(4096, "synth");
    const JackSender patchbay(true, "patchbay");
    const auto expectPorts = [&](const std::vector<std::string>& out1,
                                 const std::vector<std::string>& out2, const char* when) {
        EXPECT_EQ(patchbay.connectionsOf("Kelmora:out 1"), out1) << when;
        EXPECT_EQ(patchbay.connectionsOf("Kelmora:out 2"), out2) << when;
    };
    loadMidiDeviceLists(core);
    ASSERT_EQ(s.midiOutNames, (std::vector<std::string>{"drum:in", "synth:in"}));
    setDeviceNumbers(s.midiConfig, {.inDevice = -1, .outDevice = 1, .syncDevice = 0});
    ASSERT_TRUE(openMidiPorts(core));
    expectPorts({"synth:in"}, {"drum:in"}, "both at start-up");

    drum.reset();
    panel.playButton();
    ASSERT_EQ(boxes().size(), 1u);
    expectPorts({"synth:in"}, {}, "the drum awaited");
    drum.emplace(4096, "drum");
    hearUntil([&] { return clocksAfter(drum->messages(), 0) >= 12; });
    expectPorts({"synth:in"}, {"drum:in"}, "the drum back while playing");
    panel.playButton();

    setDeviceNumbers(s.midiConfig, {.inDevice = -1, .outDevice = 1, .syncDevice = -1});
    closeMidiPorts(core);
    ASSERT_TRUE(openMidiPorts(core));
    expectPorts({"synth:in"}, {}, "no sync device");

    setDeviceNumbers(s.midiConfig, {.inDevice = -1, .outDevice = 1, .syncDevice = 1});
    closeMidiPorts(core);
    ASSERT_TRUE(openMidiPorts(core));
    expectPorts({"synth:in"}, {}, "the synth as both");
}

// Where a patchbay that keeps a connection of the program's port by name makes it before the
// program does.
enum class PatchedFirst : uint8_t {
    // While the port is idle, the client kept in the graph: the next opening finds it.
    beforeOpening,
    // The device comes back while playing, and the patchbay reconnects it before the program.
    atReturn,
    // A fan-out from "out 1" while the program plays to krec; MIDI Setup then chooses the device
    // as the Sequencer Out.
    beforeSetupChoice,
};

struct PatchbayRow {
    const char* name;
    PatchedFirst when;
    bool input;  // the patchbay connects the keys to "in 1", else "out 1" to the receiver
};

// MIDI Setup, from its menu command to its OK, with `device` chosen as the Sequencer Out.
void chooseSequencerOut(JackProgram& p, const std::string& device) {
    ASSERT_TRUE(mnuOptionsMidiSetup_Click(p.core));
    MidiSetupChoice choice = activateMidiSetup(p.core);
    const auto entry = std::ranges::find(choice.outNames, device);
    ASSERT_NE(entry, choice.outNames.end());
    choice.outDevice = static_cast<int>(entry - choice.outNames.begin());
    choice.chosen.at(static_cast<std::size_t>(MidiSetupList::ComboMidiOut)) = true;
    midiSetupOk(p.core, choice, [] {});
}

void playWithAPatchbay(const PatchbayRow& row) {
    std::optional<JackReceiver> receiver(std::in_place);
    const JackReceiver krec(4096, "krec");
    JackSender keys(true, "keys");
    const JackSender patchbay(true, "patchbay");
    const std::string from = row.input ? "keys:out" : "Kelmora:out 1";
    const std::string to = row.input ? "Kelmora:in 1" : JackReceiver::kPortName;
    const auto patch = [&] { return jack_connect(patchbay.client(), from.c_str(), to.c_str()); };
    EndedProgram p;
    const bool choosing = row.when == PatchedFirst::beforeSetupChoice;
    p.startUp("keys:out", {}, choosing ? "krec:in" : JackReceiver::kPortName);

    switch (row.when) {
        case PatchedFirst::beforeOpening:
            // The connection watch keeps the client in the graph while a device is awaited.
            p.midi.awaitDevices(true);
            closeMidiPorts(p.core);
            ASSERT_EQ(patch(), 0);
            ASSERT_TRUE(openMidiPorts(p.core));
            p.midi.awaitDevices(false);
            p.panel.playButton();
            break;
        case PatchedFirst::atReturn:
            p.panel.playButton();
            ASSERT_TRUE(waitUntil([&] { return startsAndClocks(receiver->messages()); }));
            receiver.reset();
            p.news.appeared = false;
            receiver.emplace();
            ASSERT_EQ(patch(), 0);
            p.hearUntil();
            break;
        case PatchedFirst::beforeSetupChoice:
            p.panel.playButton();
            ASSERT_TRUE(waitUntil([&] { return startsAndClocks(krec.messages()); }));
            ASSERT_EQ(patch(), 0);
            chooseSequencerOut(p, JackReceiver::kPortName);
            p.panel.playButton();
            break;
    }
    ASSERT_EQ(p.boxes(), std::vector<Call>{});
    ASSERT_TRUE(p.s.bPlaying);

    // Every chosen device plays: the receiver hears a note and the clock, the keys reach the
    // input's queue.
    const std::size_t at = receiver->messages().size();
    sendNoteOn(p.core, 5, 61, 99);
    const auto controller = static_cast<uint8_t>(0xB0 + p.s.midiConfig.controlChannel);
    keys.send({controller, 7, 100});
    EXPECT_TRUE(waitUntil([&] {
        const std::vector<MessageBytes> heard = receiver->messages();
        const auto since = heard.begin() + static_cast<std::ptrdiff_t>(at);
        return clocksAfter(heard, at) >= 12 &&
               std::find(since, heard.end(), MessageBytes{0x95, 61, 99}) != heard.end();
    }));
    EXPECT_TRUE(waitUntil([&] { return p.midiIn.queueCount() > 0; }));
    EXPECT_EQ(p.midiIn.currentMessage(), (MidiShortMessage{controller, 7, 100}));

    // The program lets go of the device (choosing krec again), and ends only what it made.
    p.panel.playButton();
    if (choosing) {
        chooseSequencerOut(p, "krec:in");
        EXPECT_EQ(p.boxes(), std::vector<Call>{});
    } else {
        closeMidiPorts(p.core);
    }
    EXPECT_EQ(std::ranges::count(patchbay.connectionsOf(from), to), 1)
        << "the patchbay's connection";
}

// A patchbay that keeps the program's port connected to a device by name makes that connection
// before the program does: the program's opening takes it as the device's (no box), every chosen
// device plays, and letting go of the device leaves the patchbay's connection in place.
TEST(PlayWithAPatchbay, AConnectionThePatchbayMadeFirstPlaysAndOutlastsTheProgramsClosing) {
    const JackServer server;
    const PatchbayRow rows[] = {
        {"out 1 to the receiver before the opening", PatchedFirst::beforeOpening, false},
        {"the keys to in 1 before the opening", PatchedFirst::beforeOpening, true},
        {"out 1 to the receiver at its return", PatchedFirst::atReturn, false},
        {"out 1 to the receiver, then chosen in MIDI Setup", PatchedFirst::beforeSetupChoice,
         false},
    };
    for (const PatchbayRow& row : rows) {
        SCOPED_TRACE(row.name);
        playWithAPatchbay(row);
    }
}

// The program ends while its JACK server answers nothing, playing to the receiver and a drum with
// the input open. The server stops before the connection watch's look that finds its frame
// counter standing still, and stays stopped until the end is over, so that the watch's last look
// finds the loss during it. The end as the program makes it (File > Exit past its question, the
// watch's last look as it goes, then the engine and the MIDI system) keeps the window thread about
// a second at most, well within the 2 s that File > Exit has.
TEST(ProgramEnd, EndsInTimeWhileTheServerDoesNotAnswer) {
    using std::chrono::steady_clock;
    const JackServer server;
    const JackReceiver receiver;
    const JackReceiver drum(4096, "drum");
    const JackSender keys;
    auto program = std::make_unique<JackProgram>();
    JackProgram& p = *program;
    p.startUp(JackSender::kPortName, "drum:in");
    p.panel.playButton();
    ASSERT_TRUE(waitUntil([&] { return startsAndClocks(drum.messages()); }));

    const StoppedServer stopped(server);
    // The watch looks once a second.
    p.midi.awaitDevices(false);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    p.midi.awaitDevices(false);

    const steady_clock::time_point start = steady_clock::now();
    beginProgramEnd(p.core);
    closeMidiPorts(p.core);
    p.midi.setConnectionListener(nullptr);
    p.midi.awaitDevices(false);
    program.reset();
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(steady_clock::now() - start);
    EXPECT_LT(took.count(), 1500) << "ms";
}

}  // namespace
}  // namespace kelmora::test
