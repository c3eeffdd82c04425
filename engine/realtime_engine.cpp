#include "realtime_engine.h"

#include <pthread.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <span>
#include <system_error>
#include <utility>

#include "midi/monotonic_clock.h"

namespace kelmora {
namespace {

// Above ordinary threads and JACK's default of 10, below the kernel's interrupt threads (50).
constexpr int kClockPriority = 15;
// Far beyond any scheduling delay: a stall this long has already broken the time.
constexpr int64_t kStallNs = 100'000'000;

// Returns early on a signal; the caller checks the deadline again.
void sleepUntil(int64_t ns) {
    const timespec deadline{static_cast<time_t>(ns / 1'000'000'000),
                            static_cast<long>(ns % 1'000'000'000)};
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
}

std::optional<EnginePort> portOf(EngineOp op) {
    switch (op) {
        case EngineOp::OpenMidiPort32:
        case EngineOp::CloseMidiPort32:
            return EnginePort::Sequencer;
        case EngineOp::OpenSyncPort32:
        case EngineOp::CloseSyncPort32:
            return EnginePort::Sync;
        default:
            return std::nullopt;
    }
}

std::size_t index(EnginePort port) {
    return static_cast<std::size_t>(port);
}

}  // namespace

RealtimeEngine::RealtimeEngine(MidiSystem& midi, Capacity capacity)
    : midi_(midi), requests_(capacity.requests), messages_(capacity.messages) {
    wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
    try {
        clock_ = std::thread([this] { runClock(); });
    } catch (...) {
        close(wakeFd_);
        throw;
    }
    const pthread_t handle = clock_.native_handle();
    pthread_setname_np(handle, "kelmora-clock");
    pthread_getcpuclockid(handle, &cpuClock_);
    sched_param param{};
    param.sched_priority = kClockPriority;
    realtime_ = pthread_setschedparam(handle, SCHED_FIFO, &param) == 0;
}

RealtimeEngine::~RealtimeEngine() {
    StopKelmoraTimer32();
    quit_.store(true, std::memory_order_release);
    posted_.fetch_add(1);
    posted_.notify_one();
    clock_.join();
    close(wakeFd_);
}

std::chrono::nanoseconds RealtimeEngine::clockThreadCpuTime() const {
    timespec used{};
    clock_gettime(cpuClock_, &used);
    return std::chrono::seconds(used.tv_sec) + std::chrono::nanoseconds(used.tv_nsec);
}

void RealtimeEngine::deliverMessages() {
    uint64_t wakes = 0;
    // Empties the counter; fails harmlessly when nothing was written.
    [[maybe_unused]] const ssize_t read = ::read(wakeFd_, &wakes, sizeof wakes);
    // Cleared before draining, so that a message posted from here on wakes us again.
    wakePending_.exchange(false, std::memory_order_acq_rel);
    for (EngineMessage message; messages_.pop(message);) {
        if (sink_ != nullptr) sink_->engineMessage(message);
    }
}

uint8_t RealtimeEngine::OpenMidiPort32(const std::string& device) {
    return openPort(EngineOp::OpenMidiPort32, device) ? 1 : 0;
}

uint8_t RealtimeEngine::OpenSyncPort32(const std::string& device) {
    return openPort(EngineOp::OpenSyncPort32, device) || device.empty() ? 1 : 0;
}

void RealtimeEngine::CloseMidiPort32() {
    handOver(EngineOp::CloseMidiPort32, 0, nullptr);
}

void RealtimeEngine::CloseSyncPort32() {
    handOver(EngineOp::CloseSyncPort32, 0, nullptr);
}

void RealtimeEngine::submit(const EngineCommand& command) {
    push({command, nullptr});
}

void RealtimeEngine::push(const Request& request) {
    for (;;) {
        const uint32_t consumed = consumed_.load(std::memory_order_acquire);
        if (requests_.push(request)) break;
        consumed_.wait(consumed, std::memory_order_acquire);
    }
    posted_.fetch_add(1);
    posted_.notify_one();
}

bool RealtimeEngine::openPort(EngineOp op, const std::string& device) {
    // Opening may allocate and block: it happens here, never on the clock thread.
    const OutRole role = op == EngineOp::OpenSyncPort32 ? OutRole::sync : OutRole::sequencer;
    std::unique_ptr<MidiOutPort> port = device.empty() ? nullptr : midi_.openOutPort(device, role);
    const bool opened = port != nullptr;
    // The core sends the clock once when both ports are one device.
    handOver(op, opened ? deviceNumber(device) : -1, std::move(port));
    return opened;
}

void RealtimeEngine::handOver(EngineOp op, int32_t device, std::unique_ptr<MidiOutPort> port) {
    const uint32_t before = handedBack_.load(std::memory_order_acquire);
    push({{op, {device}}, port.release()});
    handedBack_.wait(before, std::memory_order_acquire);
    delete retired_.exchange(nullptr, std::memory_order_acquire);
}

void RealtimeEngine::runClock() {
    // Without SCHED_FIFO the kernel would otherwise defer every wake-up by up to 50 us.
    prctl(PR_SET_TIMERSLACK, 1UL);
    TickOutput out;
    for (;;) {
        const uint32_t posted = posted_.load(std::memory_order_acquire);
        // Read before the queue is emptied: what was queued before the quit is still applied.
        const bool quitting = quit_.load(std::memory_order_acquire);
        // A port plays nothing handed over before it told of a rejoin: while stopped the
        // commands' messages must reach the device, and the next run's first tick stops it.
        if (!core_.running()) takeRejoins();
        applyRequests(out);
        if (quitting) return;
        if (!core_.running()) {
            posted_.wait(posted, std::memory_order_acquire);
            continue;
        }
        const int64_t due = runStartNs_ + core_.nextTickTimeNs();
        const int64_t wake = due - leadNs();
        const int64_t now = monotonicNs();
        if (now < wake) {
            sleepUntil(wake);
            continue;
        }
        // After a stall (suspend, a debugger) the grid moves on, rather than the missed ticks
        // going out in one burst.
        if (now - due > kStallNs) runStartNs_ += now - due;
        const int64_t idealNs = runStartNs_ + core_.nextTickTimeNs();
        takeRejoins();
        core_.tick(out);
        sendOutput(out, idealNs);
    }
}

void RealtimeEngine::takeRejoins() {
    for (EnginePort p : {EnginePort::Sequencer, EnginePort::Sync}) {
        MidiOutPort* port = ports_[index(p)].get();
        if (port != nullptr && port->takeRejoined()) core_.portRejoined(p);
    }
}

void RealtimeEngine::applyRequests(TickOutput& out) {
    bool took = false;
    for (Request request; requests_.pop(request);) {
        took = true;
        const uint32_t run = core_.run();
        core_.apply(request.command, out);
        if (core_.run() != run) runStartNs_ = monotonicNs() + leadNs();
        // Through the old port: the notes a port call ends were started there.
        sendOutput(out, commandStampNs());
        if (const std::optional<EnginePort> port = portOf(request.command.op)) {
            std::unique_ptr<MidiOutPort>& slot = ports_[index(*port)];
            retired_.store(slot.release(), std::memory_order_relaxed);
            slot.reset(request.port);
            handedBack_.fetch_add(1);
            handedBack_.notify_one();
        }
    }
    if (took) {
        consumed_.fetch_add(1);
        consumed_.notify_one();
    }
}

int64_t RealtimeEngine::commandStampNs() const {
    int64_t now = monotonicNs();
    // Applied just before the next tick: woken for it, the thread may already be past its time.
    if (core_.running()) now = std::min(now, runStartNs_ + core_.nextTickTimeNs());
    return std::max(now, lastStampNs_);
}

int64_t RealtimeEngine::leadNs() const {
    std::optional<int64_t> lead;
    for (const std::unique_ptr<MidiOutPort>& port : ports_) {
        if (port != nullptr) lead = std::min(lead.value_or(port->leadNs()), port->leadNs());
    }
    return lead.value_or(0);
}

void RealtimeEngine::sendOutput(const TickOutput& out, int64_t idealNs) {
    lastStampNs_ = idealNs;
    for (EnginePort p : {EnginePort::Sequencer, EnginePort::Sync}) {
        MidiOutPort* port = ports_[index(p)].get();
        if (port == nullptr) continue;
        for (const MidiMessage& message : out.port(p)) {
            port->sendAt(std::span<const uint8_t>(message.bytes.data(), message.size), idealNs);
        }
    }
    bool posted = false;
    for (const EngineMessage& message : out.messages) posted = messages_.push(message) || posted;
    if (posted && !wakePending_.exchange(true, std::memory_order_acq_rel)) {
        const uint64_t one = 1;
        // Cannot fail: the window thread reads the counter back long before it could overflow.
        [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof one);
    }
}

}  // namespace kelmora
