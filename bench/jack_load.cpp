/*
 * Starts child processes that each spin a core and a JACK client named "staller" in the
 * constructor, and undoes both in the destructor. The process callback runs on JACK's thread: each
 * time nextStallNs_ has passed, it sleeps for stallNs_ and counts one stall.
 */
#include "jack_load.h"

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <stdexcept>

#include "midi/monotonic_clock.h"

namespace kelmora::bench {

JackLoad::JackLoad(int loops, int64_t everyNs, int64_t stallNs)
    : everyNs_(everyNs), stallNs_(stallNs), nextStallNs_(monotonicNs() + everyNs) {
    // A fork that fails returns -1 and is not kept, so fewer loops than asked may run.
    for (int i = 0; i < loops; ++i) {
        const pid_t pid = fork();
        // The child never leaves this loop; only the destructor's SIGKILL ends it.
        if (pid == 0) {
            // The empty statement the compiler must keep.
            for (;;) asm volatile("");
        }
        if (pid > 0) loops_.push_back(pid);
    }
    client_ = jack_client_open("staller", JackNoStartServer, nullptr);
    if (client_ == nullptr) throw std::runtime_error("the stalling client found no JACK server");
    jack_set_process_callback(client_, &JackLoad::process, this);
    if (jack_activate(client_) != 0) {
        jack_client_close(client_);
        throw std::runtime_error("the stalling client did not start");
    }
}

JackLoad::~JackLoad() {
    jack_deactivate(client_);
    jack_client_close(client_);
    for (const pid_t pid : loops_) {
        kill(pid, SIGKILL);
        // Waiting for each killed child reaps it, so none is left behind as a zombie.
        waitpid(pid, nullptr, 0);
    }
}

int JackLoad::process(jack_nframes_t /*frames*/, void* arg) {
    auto& self = *static_cast<JackLoad*>(arg);
    const int64_t now = monotonicNs();
    // A stallNs of zero or less never stalls. The next stall is timed from the start of this one,
    // so the sleep counts inside the period: with everyNs 1 s, the next stall comes at the first
    // cycle 1 s or more after this one.
    if (self.stallNs_ > 0 && now >= self.nextStallNs_) {
        self.nextStallNs_ = now + self.everyNs_;
        const timespec stall{0, static_cast<long>(self.stallNs_)};
        nanosleep(&stall, nullptr);
        self.stalls_.fetch_add(1, std::memory_order_relaxed);
    }
    return 0;
}

}  // namespace kelmora::bench
