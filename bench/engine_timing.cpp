// Plays notes on every step of both bass-line modules and four drum voices at 240 BPM on the
// real-time engine through a JACK server with the dummy driver, and prints how well it keeps time:
// the tempo its clock messages give and how far each message lies from its ideal time, at the
// engine's send (the thread path, as through the ALSA sequencer) and at a JACK MIDI input, against
// the ideal time each message was sent with, less the constant delay. The input reads each
// arrival's time three ways: on JACK's axis (the frame's time by JACK's estimate of when the cycle
// began; also only where that estimate agreed with the driver's wake-up), on the receiver's own
// clock (when its callback ran, plus the frame's offset) and on the frame clock (the frame on a
// regular clock rebuilt from the driver's wake-ups: when a synth or recorder in the graph plays
// it). Two engines play side by side, so that both meet the same load: one through the program's
// JACK output, handing each tick over ahead, and one through a plain sender that writes each
// message at offset 0 of the next cycle as it is sent when due, each to an input of its own;
// their ratios read directly. Before that the program plays alone for the CPU figures: the clock
// thread's, and the engine's with its MIDI client while stopped and while playing.
//
// Loaded: two busy loops beside it and a JACK client that stalls its callback for 15 ms every
// 2 s, so that cycles overrun and JACK's estimate of the cycle times goes wrong after each.
// Graph: a JACK client in front of the program, feeding its MIDI input, that works 0.3 to 2.5 ms
// in every cycle, so that the program's callback runs that late.
//
// Usage: engine_timing [seconds of playback per pass, default 30] [loaded | graph]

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
#include "frame_clock.h"
#include "jack_load.h"
#include "jack_receiver.h"
#include "jack_server.h"
#include "jack_worker.h"
#include "midi/input_queue.h"
#include "midi/jack_system.h"
#include "midi/monotonic_clock.h"
#include "plain_jack_system.h"

namespace kelmora {
namespace {

constexpr int kTempo = 240;
constexpr double kTickNs = 2.5e9 / kTempo;
constexpr uint8_t kClock = 0xF8;
constexpr uint8_t kStop = 0xFC;

struct Timed {
    int64_t ns = 0;
    uint8_t status = 0;
    int64_t idealNs = 0;   // the time the engine gave the message; 0 = sent at once
    bool measured = true;  // an arrival whose time counts; its clock counts for the tempo anyway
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

    DeviceListing inputDevices() const override { return target_.inputDevices(); }
    DeviceListing outputDevices() const override { return target_.outputDevices(); }
    std::unique_ptr<MidiInputConnection> openInput(const std::string& device,
                                                   MidiInputQueue& queue) override {
        return target_.openInput(device, queue);
    }
    std::unique_ptr<MidiOutPort> openOutPort(const std::string& device, OutRole role) override {
        std::unique_ptr<MidiOutPort> port = target_.openOutPort(device, role);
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
        int64_t leadNs() const override { return target_->leadNs(); }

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
        if (arrived[i].measured)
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

double cpuSeconds(pthread_t thread) {
    clockid_t clock{};
    pthread_getcpuclockid(thread, &clock);
    return cpuSeconds(clock);
}

// The CPU of this process less the JACK threads of the clients around the program (receivers,
// load, worker): the engine, its MIDI client and the window thread's part.
double programCpu(const std::vector<pthread_t>& around) {
    double cpu = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    for (const pthread_t thread : around) cpu -= cpuSeconds(thread);
    return cpu;
}

void print(const char* path, const Figures& f) {
    std::printf("%-30s %9zu %12.4f %+9.5f %% %8.3f %8.3f %8.3f\n", path, f.messages, f.tempo,
                (f.tempo - kTempo) / kTempo * 100, f.p50Ms, f.p99Ms, f.maxMs);
}

// What one engine sent and its receiver heard.
struct Phase {
    std::vector<Timed> sent;
    std::vector<Timed> arrived;  // on JACK's axis
    std::vector<Timed> agreed;   // on JACK's axis, measured where the estimate agreed
    std::vector<Timed> heard;    // on the receiver's clock
    std::vector<Timed> framed;   // on the frame clock
    std::size_t stretches = 0;   // of the frame clock, over everything the receiver heard
};

// One engine playing through `midi` to `receiver`.
struct Route {
    MidiSystem& midi;
    test::JackReceiver& receiver;
};

struct Played {
    std::vector<Phase> phases;  // one per route
    // The CPU figures hold for a single route.
    double playingCpu = 0;   // % of a core: the engine, its MIDI client and the window thread
    double clockCpu = 0;     // % of a core: the clock thread alone
    double receiverCpu = 0;  // % of a core: the receiver's JACK thread while stopped
    double stoppedCpu = 0;   // % of a core, measured when stoppedSeconds > 0
    bool realtime = false;   // whether the clock thread got SCHED_FIFO
};

// `stoppedSeconds` with the ports open and the engines stopped, then `seconds` of playback, an
// engine for each route, side by side. The CPU of the threads `around` is left out.
Played play(const std::vector<Route>& routes, const std::vector<pthread_t>& around,
            int stoppedSeconds, int seconds) {
    // Per 16th step: six clocks, two bass notes and four drum hits, each ended again.
    const std::size_t room = static_cast<std::size_t>(seconds) * 16 * 24 + 1024;
    std::vector<std::size_t> arrivedBefore;
    std::vector<std::unique_ptr<TimedSystem>> timed;
    std::vector<std::unique_ptr<RealtimeEngine>> engines;
    for (const Route& route : routes) {
        arrivedBefore.push_back(route.receiver.arrivals().size());
        timed.push_back(std::make_unique<TimedSystem>(route.midi, room));
        engines.push_back(std::make_unique<RealtimeEngine>(*timed.back()));
        RealtimeEngine& engine = *engines.back();
        if (engine.OpenMidiPort32(route.receiver.portName()) == 0)
            throw std::runtime_error("no JACK MIDI port opened");
        test::loadBusyPattern(engine);
        engine.SetKelmoraTempo32(kTempo);
    }

    const auto runFor = [&](int64_t ns) {
        const int64_t end = monotonicNs() + ns;
        std::vector<pollfd> wake;
        for (const auto& engine : engines) wake.push_back({engine->notificationFd(), POLLIN, 0});
        while (monotonicNs() < end) {
            // The window thread's part: notifications are taken as they come.
            poll(wake.data(), wake.size(), 100);
            for (const auto& engine : engines) engine->deliverMessages();
        }
    };
    RealtimeEngine& first = *engines.front();
    Played played;
    played.realtime = first.realtimeScheduling();
    const pthread_t receiverThread = routes.front().receiver.thread();
    if (stoppedSeconds > 0) {
        const double cpuAt = programCpu(around);
        const double receiverAt = cpuSeconds(receiverThread);
        runFor(int64_t{stoppedSeconds} * 1'000'000'000);
        played.stoppedCpu = (programCpu(around) - cpuAt) / stoppedSeconds * 100;
        played.receiverCpu = (cpuSeconds(receiverThread) - receiverAt) / stoppedSeconds * 100;
    }

    const std::chrono::nanoseconds clockBefore = first.clockThreadCpuTime();
    const double cpuAt = programCpu(around);
    for (const auto& engine : engines) engine->StartKelmoraTimer32(60000 / kTempo / 4 / 6, 0);
    runFor(int64_t{seconds} * 1'000'000'000);
    played.playingCpu = (programCpu(around) - cpuAt) / seconds * 100;
    for (const auto& engine : engines) engine->StopKelmoraTimer32();
    played.clockCpu =
        std::chrono::duration<double>(first.clockThreadCpuTime() - clockBefore).count() / seconds *
        100;
    // Each returns once its stop has gone out.
    for (const auto& engine : engines) engine->CloseMidiPort32();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the last JACK periods

    for (std::size_t r = 0; r < routes.size(); ++r) {
        Phase phase;
        phase.sent = timed[r]->sent();
        if (phase.sent.empty()) throw std::runtime_error("nothing was sent");
        const test::JackReceiver& receiver = routes[r].receiver;
        const std::vector<test::JackReceiver::Cycle> cycles = receiver.cycles();
        if (cycles.empty()) throw std::runtime_error("the receiver saw no JACK cycle");
        const bench::FrameClock frameClock(cycles, receiver.sampleRate());
        phase.stretches = frameClock.stretches();
        const std::vector<test::JackReceiver::Arrival> arrivals = receiver.arrivals();
        for (std::size_t i = arrivedBefore[r]; i < arrivals.size(); ++i) {
            const test::JackReceiver::Arrival& a = arrivals[i];
            const uint8_t status = a.bytes.empty() ? uint8_t{0} : a.bytes[0];
            phase.arrived.push_back({a.ns, status});
            phase.agreed.push_back({a.ns, status, 0, a.onEstimate});
            phase.heard.push_back({a.heardNs, status});
            phase.framed.push_back({frameClock.timeOf(a.frame), status});
        }
        played.phases.push_back(std::move(phase));
    }
    return played;
}

Figures printAgainstIdeal(const char* path, const std::vector<Timed>& arrived, const Phase& phase) {
    double constantDelayMs = 0;
    const Figures f = measureAgainstIdeal(arrived, phase.sent, constantDelayMs);
    print(path, f);
    std::printf("%-30s constant delay removed: %.3f ms\n", "", constantDelayMs);
    return f;
}

enum class Mode { calm, loaded, graph };

// Program over plain sender, for each figure.
void printRatios(const char* axis, const Figures& program, const Figures& plain) {
    std::printf("program / plain sender on the %s: p50 %.2f, p99 %.2f, max %.2f\n", axis,
                program.p50Ms / plain.p50Ms, program.p99Ms / plain.p99Ms,
                program.maxMs / plain.maxMs);
}

int run(int seconds, Mode mode) {
    const test::JackServer server;
    const std::size_t room = static_cast<std::size_t>(seconds) * 16 * 24 * 2 + 2048;
    test::JackReceiver receiver(room);
    test::JackReceiver listener(room, "listener");
    std::vector<pthread_t> around{receiver.thread(), listener.thread()};
    std::unique_ptr<bench::JackLoad> load;
    if (mode == Mode::loaded) {
        load = std::make_unique<bench::JackLoad>(2, 2'000'000'000, 15'000'000);
        around.push_back(load->thread());
    }
    std::unique_ptr<test::JackWorker> worker;
    if (mode == Mode::graph) {
        worker = std::make_unique<test::JackWorker>(300'000, 2'500'000);
        around.push_back(worker->thread());
    }
    JackMidiSystem jack;
    MidiInputQueue input;
    std::unique_ptr<MidiInputConnection> fed;
    if (worker) {
        fed = jack.openInput(test::JackWorker::kPortName, input);
        if (fed == nullptr)
            throw std::runtime_error("the worker's output did not reach the program");
    }
    // The program's CPU alone, stopped and playing; then, side by side so that both meet the same
    // load, the program as it runs under JACK and a sender that places nothing, its engine
    // sending each tick when it is due, as it does through the ALSA sequencer.
    const int cpuSeconds = std::min(seconds, 10);
    const Played alone = play({{jack, receiver}}, around, cpuSeconds, cpuSeconds);
    bench::PlainJackSystem plainSender(listener.portName());
    const uint64_t lateBefore = jack.lateMessages();
    const Played both = play({{jack, receiver}, {plainSender, listener}}, around, 0, seconds);
    const uint64_t late = jack.lateMessages() - lateBefore;
    const Phase& ahead = both.phases[0];
    const Phase& plain = both.phases[1];

    std::printf(
        "engine_timing: %d s per pass at %d BPM, notes on every step of 103A, 103B and four 109 "
        "voices\n",
        seconds, kTempo);
    std::printf("clock thread: %s; JACK server: dummy driver, 48000 Hz, 256 frames (5.33 ms), %s\n",
                alone.realtime ? "SCHED_FIFO" : "SCHED_FIFO refused, normal scheduling",
                server.realtime() ? "real-time" : "not real-time");
    if (load) {
        std::printf("loaded: 2 busy loops and a JACK client stalling 15 ms every 2 s (%d stalls)\n",
                    load->stalls());
    } else if (worker) {
        std::printf(
            "graph: a JACK client working 0.3 to 2.5 ms per cycle in front of the program, "
            "feeding its MIDI input\n");
    } else {
        std::printf("calm\n");
    }
    std::printf("%-36s %9s %12s %11s %8s %8s %8s\n", "", "messages", "tempo (BPM)", "error",
                "p50 ms", "p99 ms", "max ms");
    // Measured from the moment the Start byte left the engine.
    print("thread path (send times)", measure(plain.sent, plain.sent.front().ns));
    printAgainstIdeal("JACK axis, plain sender", plain.arrived, plain);
    printAgainstIdeal("JACK axis, program", ahead.arrived, ahead);
    printAgainstIdeal("JACK axis, program, estimate agreed", ahead.agreed, ahead);
    const Figures plainHeard =
        printAgainstIdeal("receiver clock, plain sender", plain.heard, plain);
    const Figures heard = printAgainstIdeal("receiver clock, program", ahead.heard, ahead);
    const Figures plainFramed = printAgainstIdeal("frame clock, plain sender", plain.framed, plain);
    const Figures framed = printAgainstIdeal("frame clock, program", ahead.framed, ahead);
    printRatios("receiver's clock", heard, plainHeard);
    printRatios("frame clock", framed, plainFramed);
    std::printf("frame clock: %zu and %zu stretches between restarts of the driver's timing\n",
                ahead.stretches, plain.stretches);
    std::printf("program's JACK output: late %llu of %zu (%.2f %%), dropped %llu\n",
                static_cast<unsigned long long>(late), ahead.sent.size(),
                100.0 * static_cast<double>(late) / static_cast<double>(ahead.sent.size()),
                static_cast<unsigned long long>(jack.droppedMessages()));
    std::printf("clock thread CPU: %.3f %% of a core playing\n", alone.clockCpu);
    std::printf("engine and MIDI CPU: %.2f %% of a core playing, %.2f %% stopped\n",
                alone.playingCpu, alone.stoppedCpu);
    std::printf("the receiver's JACK thread, a client that only reads its input: %.2f %% stopped\n",
                alone.receiverCpu);
    std::printf(
        "targets: tempo error below 0.001 %%; thread path p99 below 0.5 ms, max below 2 ms; "
        "frame clock: program p50 at most 0.15 ms, and with the client in front p99 no more than "
        "the plain sender's; receiver's clock: program p99 no more than the plain sender's; calm: "
        "JACK axis where the estimate agreed p99 below 0.1 ms; CPU below 3 %% playing, 0.5 %% "
        "stopped\n");
    return 0;
}

}  // namespace
}  // namespace kelmora

int main(int argc, char* argv[]) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 30;
    const std::string mode = argc > 2 ? argv[2] : "";
    const bool known = mode.empty() || mode == "loaded" || mode == "graph";
    if (seconds < 1 || !known || argc > 3) {
        std::fprintf(stderr,
                     "usage: engine_timing [seconds of playback per pass, default 30] "
                     "[loaded | graph]\n");
        return 2;
    }
    try {
        return kelmora::run(seconds, mode == "loaded"  ? kelmora::Mode::loaded
                                     : mode == "graph" ? kelmora::Mode::graph
                                                       : kelmora::Mode::calm);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "engine_timing: %s\n", e.what());
        return 1;
    }
}
