/*
 * Plays MIDI into a JACK graph from an output of its own client, for tests. send() queues bytes
 * under a mutex from any thread. Each cycle, process() clears the output buffer and, if it gets
 * that mutex without waiting, writes every queued message and empties the queue. holdCycles()
 * makes process() stall, and the helpers below read port names and connections from the server.
 */
#include "jack_sender.h"

#include <jack/midiport.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace kelmora::test {
namespace {

// The names in a list JACK allocated (nullptr: none), in name order; the list is freed.
std::vector<std::string> sortedNames(const char** all) {
    std::vector<std::string> names;
    if (all == nullptr) return names;
    for (const char** name = all; *name != nullptr; ++name) names.emplace_back(*name);
    jack_free(static_cast<void*>(all));
    // JACK's lists come in no promised order, so sorting makes results comparable between runs.
    std::ranges::sort(names);
    return names;
}

}  // namespace

JackSender::JackSender(bool active, const std::string& client) {
    jack_status_t status{};
    client_ = jack_client_open(client.c_str(), JackNoStartServer, &status);
    if (client_ == nullptr) throw std::runtime_error("the sender found no JACK server");
    port_ = jack_port_register(client_, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    jack_set_process_callback(client_, &JackSender::process, this);
    // Activation may be left to activate(), so that a test can see the port listed before it can
    // be connected.
    if (port_ == nullptr) {
        jack_client_close(client_);
        throw std::runtime_error("the sender's JACK port did not open");
    }
    if (active) activate();
}

void JackSender::activate() {
    if (jack_activate(client_) != 0) throw std::runtime_error("the sender did not activate");
}

JackSender::~JackSender() {
    jack_deactivate(client_);
    jack_client_close(client_);
}

void JackSender::send(const MessageBytes& bytes) {
    const std::lock_guard lock(mutex_);
    waiting_.push_back(bytes);
}

int JackSender::process(jack_nframes_t frames, void* arg) {
    auto& self = *static_cast<JackSender*>(arg);
    while (self.held_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    void* buffer = jack_port_get_buffer(self.port_, frames);
    // Cleared every cycle, so a cycle that skips the queue still sends no leftover events.
    jack_midi_clear_buffer(buffer);
    // A test's sender: waiting a cycle for the lock loses nothing.
    const std::unique_lock lock(self.mutex_, std::try_to_lock);
    // A send() holding the lock leaves its messages for a later cycle.
    if (!lock.owns_lock()) return 0;
    for (const MessageBytes& bytes : self.waiting_) {
        // Every message goes out at frame 0, in the order it was sent.
        jack_midi_event_write(buffer, 0, bytes.data(), bytes.size());
    }
    self.waiting_.clear();
    return 0;
}

std::vector<std::string> JackSender::connectionsOf(const std::string& port) const {
    jack_port_t* p = jack_port_by_name(client_, port.c_str());
    // A port JACK does not know gives an empty list, not an error.
    return p != nullptr ? sortedNames(jack_port_get_all_connections(client_, p))
                        : std::vector<std::string>{};
}

std::vector<std::string> JackSender::portsMatching(const std::string& pattern) const {
    return sortedNames(jack_get_ports(client_, pattern.c_str(), nullptr, 0));
}

}  // namespace kelmora::test
