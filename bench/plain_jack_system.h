#pragma once

#include <jack/jack.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "midi/midi_system.h"
#include "midi/realtime_ring.h"

namespace kelmora::bench {

// A JACK MIDI client ("plain") with one output device, connected to `target`, that writes every
// message it is given at offset 0 of the next cycle: a sender that places nothing in time, the
// yardstick the program's JACK output is measured against. One port at a time, one sending
// thread.
class PlainJackSystem : public MidiSystem {
public:
    explicit PlainJackSystem(std::string target);
    ~PlainJackSystem() override;
    PlainJackSystem(const PlainJackSystem&) = delete;
    PlainJackSystem& operator=(const PlainJackSystem&) = delete;

    DeviceListing inputDevices() const override { return std::vector<std::string>{}; }
    DeviceListing outputDevices() const override { return std::vector<std::string>{target_}; }
    std::unique_ptr<MidiInputConnection> openInput(const std::string& /*device*/,
                                                   MidiInputQueue& /*queue*/) override {
        return nullptr;
    }
    std::unique_ptr<MidiOutPort> openOutPort(const std::string& device, OutRole role) override;

private:
    struct Message {
        std::array<uint8_t, 3> bytes{};
        uint8_t size = 0;
    };
    class Port;

    static int process(jack_nframes_t frames, void* self);

    std::string target_;
    jack_client_t* client_ = nullptr;
    jack_port_t* port_ = nullptr;
    RealtimeRing<Message> ring_{4096};
};

}  // namespace kelmora::bench
