// A JACK MIDI client for checking the program by hand and from scripts: "peer:in" takes what the
// program sends and prints each message with its JACK frame and the time a listener hears it, in
// nanoseconds on the monotonic clock: when this callback ran plus the frame's offset (one line
// each, flushed at the end of every cycle that had any), and "peer:out" gives the program an input
// device that sends nothing. Runs until SIGINT or SIGTERM.
//
// Usage: jack_midi_peer

#include <jack/jack.h>
#include <jack/midiport.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cinttypes>
#include <cstdint>
#include <cstdio>

namespace {

jack_client_t* client = nullptr;
jack_port_t* in = nullptr;
jack_port_t* out = nullptr;
std::atomic<bool> quit{false};

int process(jack_nframes_t frames, void* /*arg*/) {
    timespec called{};
    clock_gettime(CLOCK_MONOTONIC, &called);
    const int64_t calledNs = int64_t{called.tv_sec} * 1'000'000'000 + called.tv_nsec;
    const double frameNs = 1e9 / jack_get_sample_rate(client);
    jack_midi_clear_buffer(jack_port_get_buffer(out, frames));
    void* buffer = jack_port_get_buffer(in, frames);
    const jack_nframes_t first = jack_last_frame_time(client);
    const uint32_t count = jack_midi_get_event_count(buffer);
    for (uint32_t i = 0; i < count; ++i) {
        jack_midi_event_t event{};
        if (jack_midi_event_get(&event, buffer, i) != 0) continue;
        std::printf("%u %" PRId64, first + event.time,
                    calledNs + static_cast<int64_t>(event.time * frameNs));
        for (std::size_t b = 0; b < event.size; ++b) std::printf(" %02x", event.buffer[b]);
        std::printf("\n");
    }
    if (count > 0) std::fflush(stdout);
    return 0;
}

}  // namespace

int main() {
    client = jack_client_open("peer", JackNoStartServer, nullptr);
    if (client == nullptr) {
        std::fprintf(stderr, "jack_midi_peer: no JACK server\n");
        return 1;
    }
    in = jack_port_register(client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    out = jack_port_register(client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    jack_set_process_callback(client, &process, nullptr);
    if (in == nullptr || out == nullptr || jack_activate(client) != 0) {
        std::fprintf(stderr, "jack_midi_peer: ports did not open\n");
        return 1;
    }
    for (int s : {SIGINT, SIGTERM}) signal(s, [](int) { quit = true; });
    while (!quit) pause();
    jack_deactivate(client);
    jack_client_close(client);
    return 0;
}
