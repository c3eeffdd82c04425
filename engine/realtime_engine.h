#pragma once

#include <time.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>

#include "command_engine.h"
#include "engine_core.h"
#include "midi/midi_system.h"
#include "midi/realtime_ring.h"

// The engine core on a clock thread of its own, behind the kelmora::Engine interface.
//
// The clock thread sleeps to absolute deadlines on the monotonic clock: tick k of a run is due at
// the run's start plus EngineCore::nextTickTimeNs(). Each message goes to its port stamped with
// its tick's time; when the ports take messages ahead (MidiOutPort::leadNs()), the thread handles
// each tick that much early, and a run starts that much after its start call, so that a late
// wake-up moves nothing. It asks for SCHED_FIFO and runs on without it when refused. It never
// waits on the window thread, takes no lock and never allocates.
//
// Window thread -> clock thread: every Engine call becomes a request in a fixed-size queue,
// applied in call order just before the next tick (while stopped: at once). No request is ever
// dropped; when the queue is full the caller waits for the clock thread to make room. The port
// calls open the device here, on the caller's thread, and hand the port over; they return once
// the clock thread has taken it and given back the port it replaces, which is destroyed here. The
// notes still sounding on a port are ended through it before it goes. Before each tick, and while
// stopped before the commands, the clock thread asks each port whether its device was connected
// again or missed messages (MidiOutPort::takeRejoined()), so that the core brings it in step.
//
// Clock thread -> window thread: notifications go into a fixed-size ring, and notificationFd()
// becomes readable when the ring goes from empty to non-empty. The window thread then calls
// deliverMessages(). A ring left undrained for minutes drops what does not fit.
//
// All calls belong to one thread, the window thread.

namespace kelmora {

class RealtimeEngine final : public CommandEngine {
public:
    struct Capacity {
        std::size_t requests = 8192;  // queued engine calls before the caller waits
        std::size_t messages = 4096;  // notifications waiting for the window thread
    };

    explicit RealtimeEngine(MidiSystem& midi) : RealtimeEngine(midi, Capacity{}) {}
    RealtimeEngine(MidiSystem& midi, Capacity capacity);
    // Stops the clock, which ends the sounding notes, joins the clock thread and closes the
    // ports.
    ~RealtimeEngine() override;
    RealtimeEngine(const RealtimeEngine&) = delete;
    RealtimeEngine& operator=(const RealtimeEngine&) = delete;

    // Whether the clock thread got SCHED_FIFO.
    bool realtimeScheduling() const { return realtime_; }
    // The CPU time the clock thread has used so far.
    std::chrono::nanoseconds clockThreadCpuTime() const;

    // Readable while notifications wait for deliverMessages().
    int notificationFd() const { return wakeFd_; }
    // Hands every waiting notification to the sink given by SetKelmoraHwnd32, in the order they
    // were posted; without a sink they are dropped. The sink may run a nested event loop that
    // calls this again.
    void deliverMessages();

    void SetKelmoraHwnd32(EngineMessageSink* sink) override { sink_ = sink; }
    // No device, or a device that does not open: the port is closed, and the call fails for the
    // sequencer port but succeeds for the sync port when no device is named.
    uint8_t OpenMidiPort32(const std::string& device) override;
    uint8_t OpenSyncPort32(const std::string& device) override;
    void CloseMidiPort32() override;
    void CloseSyncPort32() override;

protected:
    void submit(const EngineCommand& command) override;

private:
    struct Request {
        EngineCommand command{};
        MidiOutPort* port =
            nullptr;  // a port call's new port, owned by the clock thread once taken
    };

    // Window thread.
    void push(const Request& request);
    bool openPort(EngineOp op, const std::string& device);
    void handOver(EngineOp op, int32_t device, std::unique_ptr<MidiOutPort> port);

    // Clock thread.
    void runClock();
    // Tells the core of each port whose device was connected again.
    void takeRejoins();
    void applyRequests(TickOutput& out);
    // Each message stamped with the ideal time of its tick (or, for a command's,
    // commandStampNs()), so that a port that can place messages in time plays them on the grid.
    void sendOutput(const TickOutput& out, int64_t idealNs);
    // The time the command just applied is due: when it was applied, but neither after the next
    // tick nor before what was already handed over.
    int64_t commandStampNs() const;
    // The lead both ports allow.
    int64_t leadNs() const;

    MidiSystem& midi_;
    EngineMessageSink* sink_ = nullptr;

    // The clock thread's alone while it runs.
    EngineCore core_;
    std::array<std::unique_ptr<MidiOutPort>, 2> ports_;  // by EnginePort
    int64_t runStartNs_ = 0;
    int64_t lastStampNs_ = 0;

    RealtimeRing<Request> requests_;
    RealtimeRing<EngineMessage> messages_;
    std::atomic<uint32_t> posted_{0};      // requests pushed; the stopped clock thread waits on it
    std::atomic<uint32_t> consumed_{0};    // request batches taken; a caller facing a full queue
                                           // waits on it
    std::atomic<uint32_t> handedBack_{0};  // ports given back through retired_
    std::atomic<MidiOutPort*> retired_{nullptr};
    std::atomic<bool> wakePending_{false};
    std::atomic<bool> quit_{false};
    int wakeFd_ = -1;

    bool realtime_ = false;
    clockid_t cpuClock_{};
    std::thread clock_;
};

}  // namespace kelmora
