#pragma once

#include <jack/jack.h>
#include <pthread.h>

#include <cstdint>
#include <random>

namespace kelmora::test {

// A JACK client ("worker") that works between `leastNs` and `mostNs` in every cycle, drawn anew
// each time, as an effect or a synth does, with a MIDI output ("worker:out") that sends nothing:
// a client that takes it as an input runs behind it in JACK's graph, as late in each cycle as the
// work takes. Needs a running JACK server.
class JackWorker {
public:
    JackWorker(int64_t leastNs, int64_t mostNs);
    ~JackWorker();
    JackWorker(const JackWorker&) = delete;
    JackWorker& operator=(const JackWorker&) = delete;

    static constexpr const char* kPortName = "worker:out";
    // The JACK thread that does the work.
    pthread_t thread() const { return jack_client_thread_id(client_); }

private:
    static int process(jack_nframes_t frames, void* self);

    jack_client_t* client_ = nullptr;
    jack_port_t* port_ = nullptr;
    // JACK's process thread's alone.
    std::minstd_rand random_;
    std::uniform_int_distribution<int64_t> work_;
};

}  // namespace kelmora::test
