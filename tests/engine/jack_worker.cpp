/*
 * Opens a "worker" client on an already running JACK server, registers its MIDI output and process
 * callback, then activates it; each cycle clears the output buffer and spins until a randomly
 * drawn span of work has passed. The destructor deactivates before closing.
 */
#include "jack_worker.h"

#include <jack/midiport.h>

#include <stdexcept>

#include "midi/monotonic_clock.h"

namespace kelmora::test {

JackWorker::JackWorker(int64_t leastNs, int64_t mostNs) : work_(leastNs, mostNs) {
    client_ = jack_client_open("worker", JackNoStartServer, nullptr);
    if (client_ == nullptr) throw std::runtime_error("the worker found no JACK server");
    port_ = jack_port_register(client_, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    // JACK takes the process callback only before jack_activate, so this must come first.
    jack_set_process_callback(client_, &JackWorker::process, this);
    // The destructor does not run after a throwing constructor, so the client is closed here.
    if (port_ == nullptr || jack_activate(client_) != 0) {
        jack_client_close(client_);
        throw std::runtime_error("the worker's JACK port did not open");
    }
}

JackWorker::~JackWorker() {
    jack_deactivate(client_);
    jack_client_close(client_);
}

int JackWorker::process(jack_nframes_t frames, void* arg) {
    auto& self = *static_cast<JackWorker*>(arg);
    // The draw is uniform over leastNs..mostNs inclusive, e.g. 100000..300000 spins 0.1 to 0.3 ms.
    const int64_t until = monotonicNs() + self.work_(self.random_);
    jack_midi_clear_buffer(jack_port_get_buffer(self.port_, frames));
    // Busy, as a client computing sound is: a sleeping one would give its CPU away.
    while (monotonicNs() < until) {
    }
    return 0;
}

}  // namespace kelmora::test
