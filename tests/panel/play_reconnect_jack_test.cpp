#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

bool startsAndClocks(const std::vector<MessageBytes>& messages) {
    const auto start = std::ranges::find(messages, MessageBytes{0xFA});
    return start != messages.end() && std::count(start, messages.end(), MessageBytes{0xF8}) >= 6;
}

struct PlayThroughJack : ::testing::Test {
    PlayThroughJack() {
        midi.setConnectionListener(&news);
        panel.setCore(core, delayWatch);
        panel.setNavWatch(navWatch);
        s.perfRecord.tempo = 120;
    }
    ~PlayThroughJack() override {
        if (s.bPlaying) panel.playButton();
        closeMidiPorts(core);
        midi.setConnectionListener(nullptr);
    }

    // The receiver is the chosen output device, the input device as given, no sync device:
    // start-up.
    void startUp(const std::string& input = {}) {
        loadMidiDeviceLists(core);
        s.midiConfig.outDevice = static_cast<int16_t>(deviceNamed(midi, JackReceiver::kPortName));
        s.midiConfig.inDevice =
            static_cast<int16_t>(input.empty() ? -1 : deviceNamed(midi, input, true));
        s.midiConfig.syncDevice = -1;
        ASSERT_GE(s.midiConfig.outDevice, 0);
        ASSERT_EQ(s.midiConfig.inDevice < 0, input.empty());
        ASSERT_TRUE(openMidiPorts(core));
    }
    // What the window thread does once told that a device appeared.
    void deviceAppears() {
        ASSERT_TRUE(waitUntil([&] { return news.appeared.load(); }));
        openAppearedMidiDevices(core);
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

// The receiver's client closed and opened again under the same name: playback goes on while it
// is away, it is reached again as soon as the window thread hears of its port, in step: Song
// Position Pointer and Continue, then the clocks. The next Play reaches it too, without a box.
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
    deviceAppears();
    EXPECT_TRUE(midiOut.devicesConnected());
    EXPECT_TRUE(waitUntil(
        [&] { return std::ranges::count(receiver->messages(), MessageBytes{0xF8}) >= 12; }));
    // Clocks already handed over before it was connected again may come first.
    std::vector<MessageBytes> joined = receiver->messages();
    std::erase(joined, MessageBytes{0xF8});
    ASSERT_EQ(joined.size(), 2u);
    EXPECT_EQ(joined[0].front(), 0xF2);
    EXPECT_EQ(joined[1], MessageBytes{0xFB});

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

    // Its client comes back as a synthesizer does: the port first, the activation later.
    news.appeared = false;
    keys.emplace(false);
    deviceAppears();
    EXPECT_FALSE(midiIn.isOpen()) << "no port of an inactive client connects";
    news.appeared = false;
    keys->activate();
    deviceAppears();
    EXPECT_TRUE(midiIn.isOpen());
    const auto controller = static_cast<uint8_t>(0xB0 + s.midiConfig.controlChannel);
    keys->send({controller, 7, 100});
    EXPECT_TRUE(waitUntil([&] { return midiIn.queueCount() > 0; }));
    EXPECT_EQ(midiIn.currentMessage(), (MidiShortMessage{controller, 7, 100}));
    EXPECT_TRUE(s.bPlaying);
    EXPECT_EQ(boxes().size(), 1u);
}

}  // namespace
}  // namespace kelmora::test
