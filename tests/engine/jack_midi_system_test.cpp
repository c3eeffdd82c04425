#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "jack_receiver.h"
#include "jack_server.h"
#include "midi/jack_system.h"
#include "midi_device_named.h"
#include "notification_pump.h"

namespace kelmora::test {
namespace {

class LossCount : public MidiConnectionListener {
public:
    void connectionLost() override { ++count; }
    void deviceAppeared() override {}
    std::atomic<int> count{0};
};

std::unique_ptr<MidiOutPort> openReceiverPort(JackMidiSystem& midi) {
    return midi.openOutPort(deviceNamed(midi, JackReceiver::kPortName));
}

// The server stops while a port is open: the listener hears of it, sending drops without
// waiting, and once a server runs again the system opens ports on it, while the port of the lost
// server closes without waiting either. The semaphore the lost client had goes with its server.
TEST(JackMidiSystem, OpensPortsAgainOnceAServerIsBackAfterOneWentAway) {
    JackMidiSystem midi;
    LossCount losses;
    midi.setConnectionListener(&losses);
    auto server = std::make_unique<JackServer>();
    std::unique_ptr<MidiOutPort> lostPort;
    {
        const JackReceiver receiver;
        lostPort = openReceiverPort(midi);
        ASSERT_NE(lostPort, nullptr);
    }
    server.reset();
    EXPECT_EQ(sharedMemoryFilesOfServer(getpid()), std::vector<std::string>{});
    ASSERT_TRUE(waitUntil([&] { return losses.count > 0; }));
    const uint8_t note[] = {0x90, 60, 100};
    lostPort->send(note);
    // Without a server the list is empty; reading it lets go of the lost connection, which JACK
    // needs before any client of this process can connect to a new server.
    EXPECT_EQ(midi.outputDeviceCount(), 0);

    server = std::make_unique<JackServer>();
    const JackReceiver receiver;
    const std::unique_ptr<MidiOutPort> port = openReceiverPort(midi);
    ASSERT_NE(port, nullptr);
    port->send(note);
    EXPECT_TRUE(waitUntil([&] {
        return receiver.messages() == std::vector<MessageBytes>{{0x90, 60, 100}};
    }));
    lostPort.reset();
    midi.setConnectionListener(nullptr);
}

// The driver's wake-up for each cycle, as a process callback reads it on the monotonic clock,
// comes before the callback runs (JACK rounds the frames since the wake-up down: by up to a frame
// less), and shortly before for a client alone in the graph. JACK's own clock is another one,
// hundreds of milliseconds apart from the monotonic clock on some machines.
TEST(JackCycleReader, FindsTheDriversWakeUpJustBeforeTheCallbackOnTheMonotonicClock) {
    const JackServer server;
    const JackReceiver receiver;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::vector<JackReceiver::Cycle> cycles = receiver.cycles();
    ASSERT_GT(cycles.size(), 20u);
    const int64_t frameNs = 1'000'000'000 / receiver.sampleRate() + 1;
    std::vector<int64_t> lateNs;
    for (const JackReceiver::Cycle& c : cycles) {
        EXPECT_LE(c.wakeUpNs, c.calledNs + frameNs + 2'000);
        lateNs.push_back(c.calledNs - c.wakeUpNs);
    }
    std::ranges::sort(lateNs);
    EXPECT_LT(lateNs[lateNs.size() / 2], 2'000'000) << "the callback runs this long after the "
                                                       "wake-up, half the time";
}

}  // namespace
}  // namespace kelmora::test
