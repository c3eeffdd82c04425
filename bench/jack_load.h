#pragma once

#include <jack/jack.h>
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <vector>

namespace kelmora::bench {

// What a busy machine puts beside a JACK client, for as long as the object lives: `loops`
// processes that keep a core each busy (processes, so that this one's CPU time leaves them out),
// and a JACK client ("staller") whose callback stalls for `stallNs` every `everyNs`, so that the
// cycle overruns its period as it does when the machine cannot keep up, and JACK's estimate of the
// cycle times goes wrong for a while after each one.
class JackLoad {
public:
    JackLoad(int loops, int64_t everyNs, int64_t stallNs);
    ~JackLoad();
    JackLoad(const JackLoad&) = delete;
    JackLoad& operator=(const JackLoad&) = delete;

    // Callbacks that stalled so far.
    int stalls() const { return stalls_.load(); }
    // The stalling client's JACK thread.
    pthread_t thread() const { return jack_client_thread_id(client_); }

private:
    static int process(jack_nframes_t frames, void* self);

    std::vector<pid_t> loops_;
    jack_client_t* client_ = nullptr;
    const int64_t everyNs_;
    const int64_t stallNs_;
    int64_t nextStallNs_ = 0;  // JACK's process thread's alone
    std::atomic<int> stalls_{0};
};

}  // namespace kelmora::bench
