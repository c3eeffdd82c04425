#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>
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

}  // namespace
}  // namespace kelmora::test
