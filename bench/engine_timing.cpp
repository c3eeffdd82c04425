// Plays notes on every step of both bass-line modules and four drum voices at 240 BPM on the
// real-time engine and prints how well it keeps time: the tempo its clock messages give, how far
// each message's send time lies from its ideal time (the thread path), the same at a JACK MIDI
// input through a JACK server with the dummy driver (raw, and against the ideal time each message
// was sent with, less the constant delay), the clock thread's CPU time, and the CPU of the
// engine with its MIDI client while stopped and while playing.
//
// Usage: engine_timing [seconds of playback, default 30]

#include <poll.h>
#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "busy_pattern.h"
#include "engine/realtime_engine.h"
#include "jack_receiver.h"
#include "jack_server.h"
#include "midi/jack_system.h"
#include "midi/monotonic_clock.h"

namespace kelmora {
namespace {

constexpr int kTempo = 240;
constexpr double kTickNs = 2.5e9 / kTempo;
constexpr uint8_t kClock = 0xF8;
constexpr uint8_t kStop = 0xFC;

struct Timed {
    int64_t ns = 0;
    uint8_t status = 0;
    int64_t idealNs = 0;  // the time the engine gave the message; 0 = sent at once
};

// Passes every send on to a port of another system, noting its time and status byte first, in
// room made up front: the clock thread does not allocate here either.
class TimedSystem : public MidiSystem {
public:
    TimedSystem(MidiSystem& target, std::size_t room) : target_(target), log_(room) {}

    // Complete once the engine has handed the port back.
    std::vector<Timed> sent() const {
        return {log_.begin(), log_.begin() + static_cast<std::ptrdiff_t>(count_.load())};
    }

    int inputDeviceCount() const override { return target_.inputDeviceCount(); }
    std::string inputDeviceName(int device) const override {
        return target_.inputDeviceName(device);
    }
    int outputDeviceCount() const override { return target_.outputDeviceCount(); }
    std::string outputDeviceName(int device) const override {
        return target_.outputDeviceName(device);
    }
    std::unique_ptr<MidiInputConnection> openInput(int device, MidiInputQueue& queue) override {
        return target_.openInput(device, queue);
    }
    std::unique_ptr<MidiOutPort> openOutPort(int device) override {
        std::unique_ptr<MidiOutPort> port = target_.openOutPort(device);
        return port ? std::make_unique<Port>(*this, std::move(port)) : nullptr;
    }

private:
    class Port : public MidiOutPort {
    public:
        Port(TimedSystem& system, std::unique_ptr<MidiOutPort> target)
            : system_(system), target_(std::move(target)) {}
        void send(std::span<const uint8_t> bytes) override {
            system_.note(bytes[0], 0);
            target_->send(bytes);
        }
        void sendAt(std::span<const uint8_t> bytes, int64_t idealNs) override {
            system_.note(bytes[0], idealNs);
            target_->sendAt(bytes, idealNs);
        }

    private:
        TimedSystem& system_;
        std::unique_ptr<MidiOutPort> target_;
    };

    void note(uint8_t status, int64_t idealNs) {
        const std::size_t i = count_.load(std::memory_order_relaxed);
        if (i == log_.size()) return;
        log_[i] = {monotonicNs(), status, idealNs};
        count_.store(i + 1, std::memory_order_release);
    }

    MidiSystem& target_;
    std::vector<Timed> log_;
    std::atomic<std::size_t> count_{0};
};

struct Figures {
    std::size_t messages = 0;
    double tempo = 0;
    double p50Ms = 0;
    double p99Ms = 0;
    double maxMs = 0;
};

// Measured against a run that starts at `startNs`: the ideal time of the messages of tick k is
// startNs + k * the tick length, and a tick's messages follow its clock. What the stop sends is
// left out: it goes when the stop comes, not on a tick.
Figures measure(const std::vector<Timed>& messages, int64_t startNs) {
    std::vector<double> late;
    std::vector<double> clocks;  // ns after the start
    for (const Timed& m : messages) {
        if (m.status == kStop) break;
        if (m.status == kClock) clocks.push_back(static_cast<double>(m.ns - startNs));
        const double tick = clocks.empty() ? 0.0 : static_cast<double>(clocks.size() - 1);
        late.push_back(std::abs(static_cast<double>(m.ns - startNs) - tick * kTickNs));
    }
    Figures f;
    f.messages = late.size();
    if (clocks.size() < 2) return f;
    // The tick length as the least-squares slope of clock time over clock number.
    const double n = static_cast<double>(clocks.size());
    const double meanK = (n - 1) / 2;
    double meanT = 0;
    for (double t : clocks) meanT += t / n;
    double sKT = 0;
    double sKK = 0;
    for (std::size_t k = 0; k < clocks.size(); ++k) {
        const double dk = static_cast<double>(k) - meanK;
        sKT += dk * (clocks[k] - meanT);
        sKK += dk * dk;
    }
    f.tempo = 2.5e9 / (sKT / sKK);
    std::ranges::sort(late);
    const auto at = [&](double q) {
        return late[static_cast<std::size_t>(q * static_cast<double>(late.size() - 1))] / 1e6;
    };
    f.p50Ms = at(0.5);
    f.p99Ms = at(0.99);
    f.maxMs = late.back() / 1e6;
    return f;
}

// Each arrival against the ideal time its message was sent with, the n-th arrival being the n-th
// message sent (one port, in order): the median is the constant delay, the rest is jitter.
Figures measureAgainstIdeal(const std::vector<Timed>& arrived, const std::vector<Timed>& sent,
                            double& constantDelayMs) {
    std::vector<double> delay;
    std::vector<Timed> clocks;
    for (std::size_t i = 0; i < std::min(arrived.size(), sent.size()); ++i) {
        if (sent[i].status == kStop) break;
        delay.push_back(static_cast<double>(arrived[i].ns - sent[i].idealNs));
        if (arrived[i].status == kClock) clocks.push_back(arrived[i]);
    }
    Figures f = measure(clocks, clocks.empty() ? 0 : clocks.front().ns);
    if (delay.empty()) return f;
    std::vector<double> sorted = delay;
    std::ranges::sort(sorted);
    const double median = sorted[sorted.size() / 2];
    constantDelayMs = median / 1e6;
    std::vector<double> jitter;
    for (double d : delay) jitter.push_back(std::abs(d - median));
    std::ranges::sort(jitter);
    const auto at = [&](double q) {
        return jitter[static_cast<std::size_t>(q * static_cast<double>(jitter.size() - 1))] / 1e6;
    };
    f.messages = jitter.size();
    f.p50Ms = at(0.5);
    f.p99Ms = at(0.99);
    f.maxMs = jitter.back() / 1e6;
    return f;
}

double cpuSeconds(clockid_t clock) {
    timespec used{};
    clock_gettime(clock, &used);
    return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) / 1e9;
}

// The CPU of this process less the receiver's JACK thread: the engine, its MIDI client and the
// window thread's part.
double programCpu(clockid_t receiverThread) {
    return cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuSeconds(receiverThread);
}

void print(const char* path, const Figures& f) {
    std::printf("%-26s %9zu %12.4f %+9.5f %% %8.3f %8.3f %8.3f\n", path, f.messages, f.tempo,
                (f.tempo - kTempo) / kTempo * 100, f.p50Ms, f.p99Ms, f.maxMs);
}

int run(int seconds) {
    const test::JackServer server;
    // Per 16th step: six clocks, two bass notes and four drum hits, each ended again.
    const std::size_t room = static_cast<std::size_t>(seconds) * 16 * 24 + 1024;
    test::JackReceiver receiver(room);
    JackMidiSystem jack;
    TimedSystem timed(jack, room);
    int device = -1;
    for (int d = 0; d < timed.outputDeviceCount(); ++d) {
        if (timed.outputDeviceName(d) == test::JackReceiver::kPortName) device = d;
    }

    RealtimeEngine engine(timed);
    if (engine.OpenMidiPort32(device) == 0) throw std::runtime_error("no JACK MIDI port opened");
    test::loadBusyPattern(engine);
    engine.SetKelmoraTempo32(kTempo);

    clockid_t receiverThread{};
    pthread_getcpuclockid(receiver.thread(), &receiverThread);
    const auto runFor = [&](int64_t ns) {
        const int64_t end = monotonicNs() + ns;
        while (monotonicNs() < end) {
            // The window thread's part: notifications are taken as they come.
            pollfd wake{engine.notificationFd(), POLLIN, 0};
            poll(&wake, 1, 100);
            engine.deliverMessages();
        }
    };
    const int64_t stoppedNs = std::min<int64_t>(seconds, 10) * 1'000'000'000;
    double cpuAt = programCpu(receiverThread);
    runFor(stoppedNs);
    const double stoppedCpu = (programCpu(receiverThread) - cpuAt) / (stoppedNs / 1e9) * 100;

    const std::chrono::nanoseconds cpuBefore = engine.clockThreadCpuTime();
    cpuAt = programCpu(receiverThread);
    engine.StartKelmoraTimer32(60000 / kTempo / 4 / 6, 0);
    runFor(int64_t{seconds} * 1'000'000'000);
    const double playingCpu = (programCpu(receiverThread) - cpuAt) / seconds * 100;
    engine.StopKelmoraTimer32();
    engine.CloseMidiPort32();  // returns once the stop has gone out
    const std::chrono::nanoseconds cpu = engine.clockThreadCpuTime() - cpuBefore;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the last JACK periods

    const std::vector<Timed> sent = timed.sent();
    if (sent.empty()) throw std::runtime_error("nothing was sent");
    std::vector<Timed> arrived;
    for (const test::JackReceiver::Arrival& a : receiver.arrivals()) {
        arrived.push_back({a.ns, a.bytes.empty() ? uint8_t{0} : a.bytes[0]});
    }

    std::printf(
        "engine_timing: %d s at %d BPM, notes on every step of 103A, 103B and four 109 "
        "voices\n",
        seconds, kTempo);
    std::printf(
        "clock thread: %s; JACK server: dummy driver, 48000 Hz, 256 frames (5.33 ms), %s\n",
        engine.realtimeScheduling() ? "SCHED_FIFO" : "SCHED_FIFO refused, normal scheduling",
        server.realtime() ? "real-time" : "not real-time");
    std::printf("%-26s %9s %12s %11s %8s %8s %8s\n", "", "messages", "tempo (BPM)", "error",
                "p50 ms", "p99 ms", "max ms");
    // Both measured from the moment the Start byte left the engine.
    print("thread path (port send)", measure(sent, sent.front().ns));
    print("JACK receiver (raw)", measure(arrived, sent.front().ns));
    double constantDelayMs = 0;
    print("JACK receiver vs ideal", measureAgainstIdeal(arrived, sent, constantDelayMs));
    std::printf("JACK constant delay removed above: %.3f ms; dropped messages: %llu\n",
                constantDelayMs, static_cast<unsigned long long>(jack.droppedMessages()));
    const double cpuShare = std::chrono::duration<double>(cpu).count() / seconds * 100;
    std::printf("clock thread CPU: %.3f ms per second of playback (%.3f %% of a core)\n",
                cpuShare * 10, cpuShare);
    std::printf("engine and MIDI CPU: %.2f %% of a core playing, %.2f %% stopped\n", playingCpu,
                stoppedCpu);
    std::printf(
        "targets: tempo error below 0.01 %%; thread path p99 below 0.5 ms, max below 2 ms; "
        "JACK vs ideal p99 below 0.1 ms, max below 0.5 ms; CPU below 3 %% playing, 0.5 %% "
        "stopped\n");
    return 0;
}

}  // namespace
}  // namespace kelmora

int main(int argc, char* argv[]) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 30;
    if (seconds < 1) {
        std::fprintf(stderr, "usage: engine_timing [seconds of playback, default 30]\n");
        return 2;
    }
    try {
        return kelmora::run(seconds);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "engine_timing: %s\n", e.what());
        return 1;
    }
}
