#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "busy_pattern.h"
#include "engine/realtime_engine.h"
#include "jack_receiver.h"
#include "jack_server.h"
#include "midi/jack_system.h"
#include "notification_pump.h"
#include "reference_playback.h"

namespace kelmora::test {
namespace {

class StepCount : public EngineMessageSink {
public:
    void engineMessage(const EngineMessage& message) override {
        if (message.msg == WM_ENGINE_STEP) ++steps;
    }
    int steps = 0;
};

int deviceNamed(const MidiSystem& midi, const std::string& name) {
    for (int device = 0; device < midi.outputDeviceCount(); ++device) {
        if (midi.outputDeviceName(device) == name) return device;
    }
    return -1;
}

bool hasStop(const std::vector<MessageBytes>& messages) {
    return std::ranges::find(messages, MessageBytes{0xFC}) != messages.end();
}

// Two bars at 120 BPM through a JACK server with the dummy driver (48000 Hz): the notes and the
// clock reach a JACK MIDI input complete and in order, and nothing is dropped.
TEST(RealtimeEngineJack, PlaysTwoBarsToAJackMidiInput) {
    const JackServer server;
    const JackReceiver receiver;
    ASSERT_EQ(receiver.sampleRate(), 48000u);
    JackMidiSystem midi;
    ASSERT_TRUE(midi.connected());
    const int device = deviceNamed(midi, JackReceiver::kPortName);
    ASSERT_GE(device, 0);

    StepCount steps;
    RealtimeEngine engine(midi);
    engine.SetKelmoraHwnd32(&steps);
    ASSERT_EQ(engine.OpenMidiPort32(device), 1);
    loadBusyPattern(engine);
    engine.SetKelmoraTempo32(120);
    engine.StartKelmoraTimer32(20, 0);
    // The 31st step message announces the first step of the third bar.
    ASSERT_TRUE(pumpUntil(engine, [&] { return steps.steps >= 31; }));
    engine.StopKelmoraTimer32();

    ASSERT_TRUE(waitUntil([&] { return hasStop(receiver.messages()); }));
    const int ticks = clockCount(receiver.messages());
    EXPECT_GE(ticks, 31 * 6);
    const Playback expected = referencePlayback(device, -1, loadBusyPattern, ticks);
    EXPECT_TRUE(waitUntil([&] { return receiver.messages().size() >= expected.seq.size(); }));
    EXPECT_EQ(receiver.messages(), expected.seq);

    EXPECT_EQ(midi.droppedMessages(), 0u);
}

}  // namespace
}  // namespace kelmora::test
