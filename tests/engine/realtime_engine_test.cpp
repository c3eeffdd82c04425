#include "engine/realtime_engine.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <utility>

#include "busy_pattern.h"
#include "midi/loopback_system.h"
#include "midi/monotonic_clock.h"
#include "midi_device_named.h"
#include "notification_pump.h"
#include "reference_playback.h"

namespace kelmora::test {
namespace {

constexpr uint8_t kStop = 0xFC;

class MessageLog : public EngineMessageSink {
public:
    void engineMessage(const EngineMessage& message) override { messages.push_back(message); }
    std::vector<EngineMessage> messages;
};

using MessageFields = std::tuple<uint32_t, int32_t, int32_t, uint32_t>;
std::vector<MessageFields> fields(const std::vector<EngineMessage>& messages) {
    std::vector<MessageFields> out;
    for (const EngineMessage& m : messages) out.emplace_back(m.msg, m.wParam, m.lParam, m.run);
    return out;
}

bool isNoteOn(const MessageBytes& m) {
    return m.size() == 3 && (m[0] & 0xF0) == 0x90 && m[2] > 0;
}
bool isNoteOff(const MessageBytes& m) {
    return m.size() == 3 && (m[0] & 0xF0) == 0x90 && m[2] == 0;
}

// (status, key) of the notes that `sent` starts and does not end.
std::set<std::pair<int, int>> soundingNotes(const std::vector<MessageBytes>& sent) {
    std::set<std::pair<int, int>> sounding;
    for (const MessageBytes& m : sent) {
        if (isNoteOn(m)) sounding.emplace(m[0], m[1]);
        if (isNoteOff(m)) sounding.erase({m[0], m[1]});
    }
    return sounding;
}

template <typename Case>
std::string caseName(const ::testing::TestParamInfo<Case>& c) {
    return c.param.name;
}
template <typename Case>
void printCase(const Case& c, std::ostream* os) {
    *os << c.name;
}

// How often the engine woke the window thread since the last look.
uint64_t wakeUps(const RealtimeEngine& engine) {
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t read = ::read(engine.notificationFd(), &count, sizeof count);
    return count;
}

// A system of one output device, named `name`, and no inputs; its ports come from makePort().
class OneOutputSystem : public MidiSystem {
public:
    explicit OneOutputSystem(std::string name) : name_(std::move(name)) {}

    DeviceListing inputDevices() const override { return std::vector<std::string>{}; }
    DeviceListing outputDevices() const override { return std::vector<std::string>{name_}; }
    std::unique_ptr<MidiInputConnection> openInput(const std::string&, MidiInputQueue&) override {
        return nullptr;
    }
    std::unique_ptr<MidiOutPort> openOutPort(const std::string& device, OutRole /*role*/) override {
        return device == name_ ? makePort() : nullptr;
    }

private:
    virtual std::unique_ptr<MidiOutPort> makePort() = 0;

    std::string name_;
};

// One output device whose port holds every send at a gate until the gate opens.
class GatedSystem : public OneOutputSystem {
public:
    GatedSystem() : OneOutputSystem("Gated") {}
    void openGate() {
        const std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    bool holdingASend() const {
        const std::lock_guard lock(mutex_);
        return holding_;
    }
    std::vector<MessageBytes> sent() const {
        const std::lock_guard lock(mutex_);
        return sent_;
    }

private:
    std::unique_ptr<MidiOutPort> makePort() override { return std::make_unique<Port>(*this); }

    class Port : public MidiOutPort {
    public:
        explicit Port(GatedSystem& system) : system_(system) {}
        void send(std::span<const uint8_t> bytes) override { system_.pass(bytes); }

    private:
        GatedSystem& system_;
    };

    void pass(std::span<const uint8_t> bytes) {
        std::unique_lock lock(mutex_);
        holding_ = !open_;
        changed_.wait(lock, [this] { return open_; });
        holding_ = false;
        sent_.emplace_back(bytes.begin(), bytes.end());
    }

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    bool holding_ = false;
    std::vector<MessageBytes> sent_;
};

TEST(RealtimeEngine, AppliesEveryCallInOrderAlsoWhenTheQueueIsFull) {
    constexpr std::size_t kQueue = 4;
    constexpr int kCalls = 1000;
    GatedSystem midi;
    RealtimeEngine engine(midi, {.requests = kQueue, .messages = 16});
    ASSERT_EQ(engine.OpenMidiPort32("Gated"), 1);
    engine.DefineController32(0, 7);

    std::atomic<int> issued{0};
    std::thread window([&] {
        for (int i = 0; i < kCalls; ++i) {
            issued.fetch_add(1);
            engine.SetController32(0, i % 128);  // each value differs from the last: each is sent
        }
    });
    // The clock thread is held in the send of the first call while the calls fill the queue
    // behind it: the one after them cannot go in.
    EXPECT_TRUE(waitUntil(
        [&] { return midi.holdingASend() && issued.load() >= static_cast<int>(kQueue) + 1; }));
    midi.openGate();
    window.join();
    engine.CloseMidiPort32();  // returns once everything called before it was applied

    std::vector<MessageBytes> expected;
    for (int i = 0; i < kCalls; ++i) expected.push_back({0xB0, 7, static_cast<uint8_t>(i % 128)});
    EXPECT_EQ(midi.sent(), expected);
}

struct PortCase {
    const char* name;
    std::function<uint8_t(RealtimeEngine&)> open;
    uint8_t result;
};
void PrintTo(const PortCase& c, std::ostream* os) {
    printCase(c, os);
}

class RealtimeEnginePorts : public ::testing::TestWithParam<PortCase> {};

TEST_P(RealtimeEnginePorts, OpeningResult) {
    LoopbackSystem midi;
    midi.addOutputDevice("Out");
    RealtimeEngine engine(midi);
    EXPECT_EQ(GetParam().open(engine), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(
    , RealtimeEnginePorts,
    ::testing::Values(
        PortCase{"MidiDevice", [](RealtimeEngine& e) { return e.OpenMidiPort32("Out"); }, 1},
        PortCase{"MidiNone", [](RealtimeEngine& e) { return e.OpenMidiPort32(""); }, 0},
        PortCase{"MidiMissing", [](RealtimeEngine& e) { return e.OpenMidiPort32("Other"); }, 0},
        PortCase{"SyncDevice", [](RealtimeEngine& e) { return e.OpenSyncPort32("Out"); }, 1},
        PortCase{"SyncNone", [](RealtimeEngine& e) { return e.OpenSyncPort32(""); }, 1},
        PortCase{"SyncMissing", [](RealtimeEngine& e) { return e.OpenSyncPort32("Other"); }, 0}),
    caseName<PortCase>);

// Playing the busy pattern at 240 BPM on loopback device 0, "Out A", notifications going to
// `log`.
class RealtimePlaying : public ::testing::Test {
protected:
    RealtimePlaying() {
        midi.addOutputDevice("Out A");
        midi.addOutputDevice("Out B");
        engine.SetKelmoraHwnd32(&log);
    }

    void play() {
        ASSERT_EQ(engine.OpenMidiPort32("Out A"), 1);
        loadBusyPattern(engine);
        engine.SetKelmoraTempo32(240);
        engine.StartKelmoraTimer32(10, 0);
    }
    // Until step `steps` has been processed: its notification is posted before the next clock.
    bool waitForSteps(int steps) {
        return waitUntil([&] { return clockCount(midi.sent(0)) > 6 * steps + 1; });
    }

    LoopbackSystem midi;
    MessageLog log;
    RealtimeEngine engine{midi};
};

TEST_F(RealtimePlaying, WakesTheWindowThreadOnceEachTimeNotificationsStartWaiting) {
    play();
    ASSERT_TRUE(waitForSteps(3));
    EXPECT_EQ(wakeUps(engine), 1u);
    ASSERT_TRUE(waitForSteps(5));
    EXPECT_EQ(wakeUps(engine), 0u);  // more waiting, but they were waiting already
    engine.deliverMessages();
    EXPECT_GE(log.messages.size(), 5u);
    const std::size_t delivered = log.messages.size();

    ASSERT_TRUE(waitForSteps(8));
    EXPECT_EQ(wakeUps(engine), 1u);
    engine.deliverMessages();
    EXPECT_GT(log.messages.size(), delivered);
}

struct EndingCase {
    const char* name;
    std::function<void(RealtimeEngine&)> end;
    bool stops;
};
void PrintTo(const EndingCase& c, std::ostream* os) {
    printCase(c, os);
}

class RealtimeEnding : public RealtimePlaying, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(RealtimeEnding, EndsEverySoundingNoteOnThePortItStartedOn) {
    play();
    ASSERT_TRUE(waitForSteps(2));
    GetParam().end(engine);

    const std::vector<MessageBytes> sent = midi.sent(0);
    EXPECT_TRUE(std::ranges::any_of(sent, isNoteOn));
    EXPECT_EQ(soundingNotes(sent), (std::set<std::pair<int, int>>{}));
    if (GetParam().stops) {
        const auto stop = std::ranges::find(sent, MessageBytes{kStop});
        ASSERT_NE(stop, sent.end());
        EXPECT_TRUE(std::all_of(stop + 1, sent.end(), isNoteOff));
        return;
    }
    // Playing on: device 0 hears nothing more.
    engine.deliverMessages();
    const std::size_t stepsSoFar = log.messages.size();
    ASSERT_TRUE(pumpUntil(engine, [&] { return log.messages.size() >= stepsSoFar + 3; }));
    EXPECT_EQ(midi.sent(0), sent);
}

INSTANTIATE_TEST_SUITE_P(
    , RealtimeEnding,
    ::testing::Values(EndingCase{"Stop",
                                 [](RealtimeEngine& e) {
                                     e.StopKelmoraTimer32();
                                     e.CloseSyncPort32();  // returns once the stop has gone out
                                 },
                                 true},
                      EndingCase{"Close", [](RealtimeEngine& e) { e.CloseMidiPort32(); }, false},
                      EndingCase{"Reopen", [](RealtimeEngine& e) { e.OpenMidiPort32("Out B"); },
                                 false}),
    caseName<EndingCase>);

TEST(RealtimeEngine, APreparedValueReachesThePortWhenStoppedAndWhenTheClockStopsBeforeItsStep) {
    LoopbackSystem midi;
    midi.addOutputDevice("Out");
    RealtimeEngine engine(midi);
    ASSERT_EQ(engine.OpenMidiPort32("Out"), 1);
    engine.DefineController32(3, 74);
    engine.PrepareController32(3, 30);
    engine.CloseSyncPort32();  // returns once everything called before it was applied
    EXPECT_EQ(midi.sent(0), (std::vector<MessageBytes>{{0xB0, 74, 30}}));

    engine.SetKelmoraTempo32(40);  // a tick lasts 62.5 ms: the stop comes before the next one
    engine.StartKelmoraTimer32(62, 0);
    ASSERT_TRUE(waitUntil([&] { return clockCount(midi.sent(0)) >= 1; }));
    engine.PrepareController32(3, 40);
    engine.StopKelmoraTimer32();
    engine.CloseSyncPort32();
    const std::vector<MessageBytes> sent = midi.sent(0);
    const auto controller = std::ranges::find(sent, MessageBytes{0xB0, 74, 40});
    ASSERT_NE(controller, sent.end());
    EXPECT_LT(controller, std::ranges::find(sent, MessageBytes{kStop}));
}

struct DeviceCase {
    const char* name;
    int seqDevice;  // positions in the loopback lists; the ports open the names there
    int syncDevice;
};
void PrintTo(const DeviceCase& c, std::ostream* os) {
    printCase(c, os);
}

class RealtimeThread : public ::testing::TestWithParam<DeviceCase> {};

// Slow: plays half a bar on the real clock thread, and checks what went out and in what order,
// never when.
TEST_P(RealtimeThread, PlaysWhatTheCoreDrivenDirectlyPlays) {
    const int seq = GetParam().seqDevice;
    const int sync = GetParam().syncDevice;
    LoopbackSystem midi;
    midi.addOutputDevice("Out A");
    midi.addOutputDevice("Out B");
    MessageLog log;
    RealtimeEngine engine(midi);
    engine.SetKelmoraHwnd32(&log);
    ASSERT_EQ(engine.OpenSyncPort32(nameOfDevice(midi, sync)), 1);
    ASSERT_EQ(engine.OpenMidiPort32(nameOfDevice(midi, seq)), 1);
    loadBusyPattern(engine);
    engine.SetKelmoraTempo32(240);
    engine.StartKelmoraTimer32(10, 0);
    ASSERT_TRUE(pumpUntil(engine, [&] { return log.messages.size() >= 8; }));
    engine.StopKelmoraTimer32();
    engine.CloseMidiPort32();  // returns once the stop has gone out
    engine.deliverMessages();

    const std::vector<MessageBytes> seqSent = midi.sent(seq);
    const Playback expected = referencePlayback(nameOfDevice(midi, seq), nameOfDevice(midi, sync),
                                                loadBusyPattern, clockCount(seqSent));
    EXPECT_EQ(seqSent, expected.seq);
    if (sync != seq) {
        EXPECT_EQ(midi.sent(sync), expected.sync);
    }
    EXPECT_EQ(fields(log.messages), fields(expected.messages));
}

// One output device whose port takes messages `leadNs` ahead and notes, for each, when it was
// handed over and the time it is due.
class StampingSystem : public OneOutputSystem {
public:
    struct Sent {
        int64_t handedOverNs = 0;
        int64_t idealNs = 0;
        MessageBytes bytes;
    };

    explicit StampingSystem(int64_t leadNs) : OneOutputSystem("Stamping"), leadNs_(leadNs) {}
    std::vector<Sent> sent() const {
        const std::lock_guard lock(mutex_);
        return sent_;
    }

private:
    std::unique_ptr<MidiOutPort> makePort() override { return std::make_unique<Port>(*this); }

    class Port : public MidiOutPort {
    public:
        explicit Port(StampingSystem& system) : system_(system) {}
        void send(std::span<const uint8_t> bytes) override { sendAt(bytes, monotonicNs()); }
        void sendAt(std::span<const uint8_t> bytes, int64_t idealNs) override {
            const std::lock_guard lock(system_.mutex_);
            system_.sent_.push_back({monotonicNs(), idealNs, {bytes.begin(), bytes.end()}});
        }
        int64_t leadNs() const override { return system_.leadNs_; }

    private:
        StampingSystem& system_;
    };

    const int64_t leadNs_;
    mutable std::mutex mutex_;
    std::vector<Sent> sent_;
};

// Plays at 240 BPM until eight steps are announced, turns a knob, plays two more steps, stops.
// Returns what was sent and when the start was called.
std::pair<std::vector<StampingSystem::Sent>, int64_t> playStamped(int64_t leadNs) {
    StampingSystem midi(leadNs);
    MessageLog log;
    RealtimeEngine engine(midi);
    engine.SetKelmoraHwnd32(&log);
    EXPECT_EQ(engine.OpenMidiPort32("Stamping"), 1);
    loadBusyPattern(engine);
    engine.DefineController32(0, 7);
    engine.SetKelmoraTempo32(240);
    const int64_t startNs = monotonicNs();
    engine.StartKelmoraTimer32(10, 0);
    EXPECT_TRUE(pumpUntil(engine, [&] { return log.messages.size() >= 8; }));
    engine.SetController32(0, 99);
    EXPECT_TRUE(pumpUntil(engine, [&] { return log.messages.size() >= 10; }));
    engine.StopKelmoraTimer32();
    engine.CloseMidiPort32();
    return {midi.sent(), startNs};
}

// Every tick's messages carry the tick's time on an exact grid, and what a command sends never
// carries a time before what the ticks already handed over; with a port that takes messages ahead,
// the run starts that much after the start call and each tick is handed over before its time,
// without it at or after its time.
TEST(RealtimeEngine, StampsTicksOnTheGridAndHandsThemOverAsEarlyAsThePortTakesThem) {
    constexpr double kTickNs = 2.5e9 / 240;
    for (const int64_t leadNs : {int64_t{0}, int64_t{1'000'000'000}}) {
        SCOPED_TRACE(leadNs);
        const auto [sent, startNs] = playStamped(leadNs);
        std::vector<int64_t> clocks;
        for (const StampingSystem::Sent& m : sent) {
            if (m.bytes == MessageBytes{kStop}) break;
            if (m.bytes == MessageBytes{0xF8}) clocks.push_back(m.idealNs);
            if (leadNs > 0) {
                EXPECT_LT(m.handedOverNs, m.idealNs);
            } else {
                EXPECT_GE(m.handedOverNs, m.idealNs);
            }
        }
        ASSERT_GE(clocks.size(), 60u);
        EXPECT_GE(clocks.front(), startNs + leadNs);
        for (std::size_t k = 1; k < clocks.size(); ++k) {
            EXPECT_NEAR(static_cast<double>(clocks[k] - clocks.front()),
                        static_cast<double>(k) * kTickNs, 1.0);
        }
        EXPECT_TRUE(std::ranges::is_sorted(sent, {}, &StampingSystem::Sent::idealNs));
        EXPECT_TRUE(std::ranges::any_of(sent, [](const StampingSystem::Sent& m) {
            return m.bytes == MessageBytes{0xB0, 7, 99};
        }));
    }
}

INSTANTIATE_TEST_SUITE_P(, RealtimeThread,
                         ::testing::Values(DeviceCase{"SyncOnItsOwnDevice", 0, 1},
                                           DeviceCase{"SyncOnTheSequencerDevice", 0, 0}),
                         caseName<DeviceCase>);

// Loopback output devices "Out A", "Out B" and "Out C" whose ports note the tick time of each
// clock they send, by the name the port was opened with: a device is its name.
class ClockedDevices : public MidiSystem {
public:
    ClockedDevices() {
        for (const char* name : {"Out A", "Out B", "Out C"}) loopback.addOutputDevice(name);
    }

    DeviceListing inputDevices() const override { return std::vector<std::string>{}; }
    DeviceListing outputDevices() const override { return loopback.outputDevices(); }
    std::unique_ptr<MidiInputConnection> openInput(const std::string&, MidiInputQueue&) override {
        return nullptr;
    }
    std::unique_ptr<MidiOutPort> openOutPort(const std::string& device, OutRole role) override {
        if (loopback.openOutPort(device, role) == nullptr) return nullptr;
        return std::make_unique<Port>(*this, device);
    }

    std::map<std::string, std::vector<int64_t>> clocks() const {
        const std::lock_guard lock(mutex_);
        return clocks_;
    }

    LoopbackSystem loopback;

private:
    class Port : public MidiOutPort {
    public:
        Port(ClockedDevices& system, std::string device)
            : system_(system), device_(std::move(device)) {}
        void send(std::span<const uint8_t> bytes) override { sendAt(bytes, monotonicNs()); }
        void sendAt(std::span<const uint8_t> bytes, int64_t idealNs) override {
            if (bytes.size() != 1 || bytes[0] != 0xF8) return;
            const std::lock_guard lock(system_.mutex_);
            system_.clocks_[device_].push_back(idealNs);
        }

    private:
        ClockedDevices& system_;
        std::string device_;
    };

    mutable std::mutex mutex_;
    std::map<std::string, std::vector<int64_t>> clocks_;
};

struct OneDeviceCase {
    const char* name;
    const char* sync;                                  // opened first; "" for none
    std::vector<std::pair<int, std::string>> renamed;  // output devices, between the openings
    const char* seq;
    std::vector<std::string> reached;  // the devices that get the clock
};
void PrintTo(const OneDeviceCase& c, std::ostream* os) {
    printCase(c, os);
}

class RealtimeOneDevice : public ::testing::TestWithParam<OneDeviceCase> {};

// Slow: plays two steps on the real clock thread. The clock reaches each device once per tick
// (the times of every tick, each once), whether both ports are opened to it or one, and wherever
// the lists showed it at each opening.
TEST_P(RealtimeOneDevice, TheClockReachesEachDeviceOncePerTick) {
    const OneDeviceCase& c = GetParam();
    ClockedDevices midi;
    MessageLog log;
    RealtimeEngine engine(midi);
    engine.SetKelmoraHwnd32(&log);
    ASSERT_EQ(engine.OpenSyncPort32(c.sync), 1);
    for (const auto& [device, name] : c.renamed) midi.loopback.renameOutputDevice(device, name);
    ASSERT_EQ(engine.OpenMidiPort32(c.seq), *c.seq == 0 ? 0 : 1);
    engine.SetKelmoraTempo32(240);
    engine.StartKelmoraTimer32(10, 0);
    ASSERT_TRUE(pumpUntil(engine, [&] { return log.messages.size() >= 2; }));
    engine.StopKelmoraTimer32();
    engine.CloseMidiPort32();  // returns once everything before it was sent

    const std::map<std::string, std::vector<int64_t>> clocks = midi.clocks();
    std::set<int64_t> ticks;
    std::vector<std::string> reached;
    for (const auto& [device, times] : clocks) {
        ticks.insert(times.begin(), times.end());
        reached.push_back(device);
    }
    EXPECT_EQ(reached, c.reached);
    for (const auto& [device, times] : clocks) {
        EXPECT_GE(times.size(), 6u) << device;
        EXPECT_EQ(times, std::vector<int64_t>(ticks.begin(), ticks.end())) << device;
    }
}

INSTANTIATE_TEST_SUITE_P(, RealtimeOneDevice,
                         ::testing::Values(OneDeviceCase{"SameNameMovedInTheList",
                                                         "Out B",
                                                         {{1, "newcomer"}, {2, "Out B"}},
                                                         "Out B",
                                                         {"Out B"}},
                                           OneDeviceCase{"OtherNameAtTheSamePlace",
                                                         "Out B",
                                                         {{1, "Out C"}, {2, "Out B"}},
                                                         "Out C",
                                                         {"Out B", "Out C"}},
                                           OneDeviceCase{"SyncOnly", "Out B", {}, "", {"Out B"}},
                                           OneDeviceCase{"None", "", {}, "", {}}),
                         caseName<OneDeviceCase>);

}  // namespace
}  // namespace kelmora::test
