#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "busy_pattern.h"
#include "engine/realtime_engine.h"
#include "jack_receiver.h"
#include "jack_server.h"
#include "midi/rtmidi_system.h"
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

// Two bars at 120 BPM through a JACK server with the dummy driver: the notes and the clock reach
// a JACK MIDI input complete and in order.
TEST(RealtimeEngineJack, PlaysTwoBarsToAJackMidiInput) {
    const JackServer server;
    setenv("KELMORA_MIDI_API", "jack", 1);
    const JackReceiver receiver;
    RtMidiSystem midi(midiApiFromEnvironment());
    ASSERT_EQ(midi.api(), MidiApi::jack);
    const int device = deviceNamed(midi, JackReceiver::kPortName);
    ASSERT_GE(device, 0);

    StepCount steps;
    RealtimeEngine engine(midi);
    engine.SetKelmoraHwnd32(&steps);
    ASSERT_EQ(engine.OpenMidiPort32(device), 1);
    loadBusyPattern(engine);
    engine.SetKelmoraTempo32(120);
    engine.StartKelmoraTimer32(20, 0);
    // The 32nd step message comes with the first step of the third bar.
    ASSERT_TRUE(pumpUntil(engine, [&] { return steps.steps >= 32; }));
    engine.StopKelmoraTimer32();

    ASSERT_TRUE(waitUntil([&] { return hasStop(receiver.messages()); }));
    const int ticks = clockCount(receiver.messages());
    EXPECT_GE(ticks, 2 * 16 * 6);
    const Playback expected = referencePlayback(device, -1, loadBusyPattern, ticks);
    // The notes that the stop ends may come a JACK period after it.
    EXPECT_TRUE(waitUntil([&] { return receiver.messages().size() >= expected.seq.size(); }));
    EXPECT_EQ(receiver.messages(), expected.seq);
}

}  // namespace
}  // namespace kelmora::test
