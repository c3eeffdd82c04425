/*
 * Messages cross to JACK's thread through ring_. A Port, handed out only for the target device,
 * pushes each sent message into the ring. Each cycle, the process callback clears the output
 * buffer and drains the whole ring into it at frame offset 0.
 */
#include "plain_jack_system.h"

#include <jack/midiport.h>

#include <algorithm>
#include <stdexcept>

namespace kelmora::bench {

class PlainJackSystem::Port : public MidiOutPort {
public:
    explicit Port(PlainJackSystem& system) : system_(system) {}
    void send(std::span<const uint8_t> bytes) override {
        // Only the first three bytes are kept: a longer message is cut to three, and a two-byte
        // message keeps its size of two.
        Message message{{}, static_cast<uint8_t>(std::min<std::size_t>(bytes.size(), 3))};
        std::copy_n(bytes.begin(), message.size, message.bytes.begin());
        system_.ring_.push(message);
    }

private:
    PlainJackSystem& system_;
};

PlainJackSystem::PlainJackSystem(std::string target) : target_(std::move(target)) {
    client_ = jack_client_open("plain", JackNoStartServer, nullptr);
    if (client_ == nullptr) throw std::runtime_error("the plain sender found no JACK server");
    port_ = jack_port_register(client_, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    jack_set_process_callback(client_, &PlainJackSystem::process, this);
    // jack_connect needs an active client, so activation comes first. On any failure the client is
    // closed here, because a throwing constructor never reaches the destructor.
    if (port_ == nullptr || jack_activate(client_) != 0 ||
        jack_connect(client_, jack_port_name(port_), target_.c_str()) != 0) {
        jack_client_close(client_);
        throw std::runtime_error("the plain sender's JACK port did not open");
    }
}

PlainJackSystem::~PlainJackSystem() {
    jack_deactivate(client_);
    jack_client_close(client_);
}

std::unique_ptr<MidiOutPort> PlainJackSystem::openOutPort(const std::string& device,
                                                          OutRole /*role*/) {
    // Any other device name gives a null port.
    return device == target_ ? std::make_unique<Port>(*this) : nullptr;
}

int PlainJackSystem::process(jack_nframes_t frames, void* arg) {
    auto& self = *static_cast<PlainJackSystem*>(arg);
    void* buffer = jack_port_get_buffer(self.port_, frames);
    // A JACK MIDI output buffer must be cleared each cycle before events are written to it;
    // otherwise, events from earlier cycles would remain.
    jack_midi_clear_buffer(buffer);
    for (Message m; self.ring_.pop(m);) jack_midi_event_write(buffer, 0, m.bytes.data(), m.size);
    return 0;
}

}  // namespace kelmora::bench
