#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "busy_pattern.h"
#include "connection_news.h"
#include "engine/realtime_engine.h"
#include "jack_receiver.h"
#include "jack_sender.h"
#include "jack_server.h"
#include "jack_worker.h"
#include "midi/input_queue.h"
#include "midi/jack_placement.h"
#include "midi/jack_system.h"
#include "midi/monotonic_clock.h"
#include "notification_pump.h"
#include "reference_playback.h"

namespace kelmora::test {
namespace {

class StepCount : public EngineMessageSink {
public:
    void engineMessage(const EngineMessage& message) override {
        if (message.msg == WM_ENGINE_STEP) ++steps;
    }
    int steps = 0;
};

bool hasStop(const std::vector<MessageBytes>& messages) {
    return std::ranges::find(messages, MessageBytes{0xFC}) != messages.end();
}

std::vector<uint64_t> clockFrames(const JackReceiver& receiver) {
    std::vector<uint64_t> frames;
    for (const JackReceiver::Arrival& a : receiver.arrivals()) {
        if (a.bytes == MessageBytes{0xF8}) frames.push_back(a.frame);
    }
    return frames;
}

// The two bars: the 31st step message announces the first step of the third bar.
constexpr int kTempo = 120;
constexpr double kTickNs = 2.5e9 / kTempo;
constexpr int64_t kSixteenthNs = 15'000'000'000 / kTempo;
constexpr int kStepsPlayed = 31;

// How far, in frames, each message lands from its tick's time less the constant delay (the
// median): the messages of tick k follow its clock and are due k * kTickNs after the run's start.
// Times are the receiver's, from JACK's mapping of frames to time, which follows the server's
// sample clock rather than assuming it runs at exactly its nominal rate; so the messages of every
// cycle where that estimate agreed with the driver's wake-up are measured (on a busy machine it is
// off in some, and the sender then places by the wake-up). What the stop sends is left out: it
// goes when the stop comes. None measured: the estimate agreed in no two cycles in a row that
// carried a message.
std::vector<double> framesOffTheGrid(const JackReceiver& receiver) {
    std::vector<double> lateNs;
    int64_t clocks = 0;
    for (const JackReceiver::Arrival& a : receiver.arrivals()) {
        if (a.bytes == MessageBytes{0xFC}) break;
        if (a.bytes == MessageBytes{0xF8}) ++clocks;
        const double tick = static_cast<double>(std::max<int64_t>(clocks - 1, 0));
        if (a.onEstimate) lateNs.push_back(static_cast<double>(a.ns) - tick * kTickNs);
    }
    std::vector<double> sorted = lateNs;
    std::ranges::sort(sorted);
    const double delay = sorted.empty() ? 0 : sorted[sorted.size() / 2];
    std::vector<double> off;
    for (double ns : lateNs) off.push_back((ns - delay) * receiver.sampleRate() / 1e9);
    return off;
}

bool isClock(const MessageBytes& m) {
    return m == MessageBytes{0xF8};
}

bool isNoteOn(const MessageBytes& m) {
    return m.size() == 3 && (m[0] & 0xF0) == 0x90 && m[2] != 0;
}

// The most messages of a kind that one frame carries.
int mostAtOneFrame(const std::vector<JackReceiver::Arrival>& arrivals,
                   bool (*ofTheKind)(const MessageBytes&)) {
    std::map<uint64_t, int> atFrame;
    int most = 0;
    for (const JackReceiver::Arrival& a : arrivals) {
        if (ofTheKind(a.bytes)) most = std::max(most, ++atFrame[a.frame]);
    }
    return most;
}

// A process stopped (SIGSTOP) for as long as this lives, and going on again on every way out.
class Stopped {
public:
    explicit Stopped(pid_t pid) : pid_(pid) { kill(pid_, SIGSTOP); }
    ~Stopped() { kill(pid_, SIGCONT); }
    Stopped(const Stopped&) = delete;
    Stopped& operator=(const Stopped&) = delete;

private:
    pid_t pid_;
};

// Whether JACK's driver, since `sinceNs`, woke up for a cycle so late that a message placed in it
// would have missed its time at kTempo (missedItsTime()): the program then leaves out what was due.
bool serverStalledSince(const JackReceiver& receiver, int64_t sinceNs) {
    const std::vector<JackReceiver::Cycle> cycles = receiver.cycles();
    const int64_t missAfter = missAfterNs(kSixteenthNs, receiver.periodNs());
    for (std::size_t i = 1; i < cycles.size(); ++i) {
        const int64_t periodNs = static_cast<int64_t>(cycles[i].frame - cycles[i - 1].frame) *
                                 1'000'000'000 / receiver.sampleRate();
        const int64_t lateNs = cycles[i].wakeUpNs - cycles[i - 1].wakeUpNs - periodNs;
        if (cycles[i].wakeUpNs > sinceNs && lateNs > missAfter) return true;
    }
    return false;
}

// The frames of the cycles whose output JACK may not have delivered to the receiver: those it did
// not run the receiver in, and those it began the next cycle right after (in async mode JACK,
// catching up after a stall, does not wait for a late cycle).
uint64_t framesJackMayHaveLost(const JackReceiver& receiver) {
    const std::vector<JackReceiver::Cycle> cycles = receiver.cycles();
    const uint64_t period = receiver.periodFrames();
    uint64_t missed = 0;
    for (std::size_t i = 1; i < cycles.size(); ++i) {
        const uint64_t frames = cycles[i].frame - cycles[i - 1].frame;
        if (frames > period) missed += frames - period;
        if (cycles[i].wakeUpNs - cycles[i - 1].wakeUpNs < receiver.periodNs() / 2) missed += period;
    }
    return missed;
}

// How many clocks, and steps, a hole that still plays on holds at most (missAfterNs()): what one
// frame may carry at kTempo.
int clocksInAHole(const JackReceiver& receiver) {
    return static_cast<int>(
        std::lround(static_cast<double>(missAfterNs(kSixteenthNs, receiver.periodNs())) / kTickNs));
}
int stepsInAHole(const JackReceiver& receiver) {
    return (clocksInAHole(receiver) + 5) / 6;
}

// What each run plays in: a server of its own, so that neither meets what the other left of
// JACK's estimate, with a client in front of the receiver that works 0.3 to 2.5 ms in every cycle.
struct WorkingServer {
    JackServer server;
    JackWorker worker{300'000, 2'500'000};
};

// Plays the two bars and checks them; `estimateAgreed` tells whether any message was measured,
// without which no placement on JACK's axis can be, and `stalled` whether the server stalled
// while playing, which leaves out messages: then nothing is checked.
void playTwoBarsOnTheFrameGrid(bool& estimateAgreed, bool& stalled) {
    const WorkingServer server;
    const JackReceiver receiver;
    JackMidiSystem midi(100'000'000);
    ASSERT_TRUE(midi.connected());
    MidiInputQueue input;
    const std::unique_ptr<MidiInputConnection> fed = midi.openInput(JackWorker::kPortName, input);
    ASSERT_NE(fed, nullptr);

    StepCount steps;
    RealtimeEngine engine(midi);
    engine.SetKelmoraHwnd32(&steps);
    ASSERT_EQ(engine.OpenMidiPort32(JackReceiver::kPortName), 1);
    loadBusyPattern(engine);
    engine.SetKelmoraTempo32(kTempo);
    const int64_t startedNs = monotonicNs();
    engine.StartKelmoraTimer32(20, 0);
    ASSERT_TRUE(pumpUntil(engine, [&] { return steps.steps >= kStepsPlayed; }));
    engine.StopKelmoraTimer32();

    ASSERT_TRUE(waitUntil([&] { return hasStop(receiver.messages()); }));
    stalled = serverStalledSince(receiver, startedNs);
    if (stalled) return;
    const int ticks = clockCount(receiver.messages());
    EXPECT_GE(ticks, kStepsPlayed * 6);
    const Playback expected =
        referencePlayback(JackReceiver::kPortName, "", loadBusyPattern, ticks);
    EXPECT_TRUE(waitUntil([&] { return receiver.messages().size() >= expected.seq.size(); }));
    EXPECT_EQ(receiver.messages(), expected.seq);
    EXPECT_EQ(midi.droppedMessages(), 0u);

    const std::vector<double> off = framesOffTheGrid(receiver);
    estimateAgreed = !off.empty();
    double furthest = 0;
    for (const double frames : off) furthest = std::max(furthest, std::abs(frames));
    EXPECT_LE(furthest, 1.0) << "a message lands " << furthest << " frames off";
}

// Whether a message would be measured without the program's client, the receiver running behind
// the same working client as in the program's run: a plain sender in the program's place is given
// the two bars' clock, each when it is due, and writes it at the start of the next cycle, so that
// as many cycles carry a message and they are counted the same way. What the machine alone gives.
bool estimateAgreesWithoutTheProgram() {
    const WorkingServer server;
    const JackReceiver receiver;
    JackSender sender;
    receiver.connectFrom(JackWorker::kPortName);
    receiver.connectFrom(JackSender::kPortName);
    const auto start = std::chrono::steady_clock::now();
    for (int tick = 0; tick < kStepsPlayed * 6; ++tick) {
        std::this_thread::sleep_until(
            start + std::chrono::nanoseconds(static_cast<int64_t>(tick * kTickNs)));
        sender.send({0xF8});
    }
    sender.send({0xFC});
    EXPECT_TRUE(waitUntil([&] { return hasStop(receiver.messages()); }));
    return !framesOffTheGrid(receiver).empty();
}

// Two bars at 120 BPM through a JACK server with the dummy driver, behind a client that
// works 0.3 to 2.5 ms in every cycle and feeds the program's MIDI input, so that the program's
// callback runs that late: the notes and the clock reach a JACK MIDI input complete and in order,
// each within a frame of its tick's place after the constant delay wherever JACK's estimate
// agreed with the driver's wake-up, and nothing is dropped. The ports take messages far further
// ahead than the program's do, so that what is checked is the placement and not how late a loaded
// test machine wakes the clock thread.
TEST(RealtimeEngineJack, PlaysTwoBarsToAJackMidiInputOnTheFrameGrid) {
    // Whether JACK's estimate agrees with the wake-up is the machine's business (a busy one
    // wakes the dummy driver late): a run where it never did is excused, and tried once more,
    // when right after it the estimate does not agree without the program's client either; when
    // it does, the program's client is what upset it.
    // So is a server that stalls for longer than a message may be late (a busy machine that
    // does not schedule it in real time): the run is tried once more.
    bool stalled = false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool estimateAgreed = false;
        playTwoBarsOnTheFrameGrid(estimateAgreed, stalled);
        if (HasFailure() || estimateAgreed) return;
        if (stalled) continue;
        ASSERT_FALSE(estimateAgreesWithoutTheProgram())
            << "JACK's estimate agreed with the driver's wake-up in no two cycles in a row that "
               "carried a message while the program played, but did right after, with a plain "
               "sender of the same clock in the program's place";
    }
    if (stalled) {
        GTEST_SKIP() << "the JACK server stalled for longer than a message may be late in both "
                        "runs: this machine is too busy to play two bars whole";
    }
    GTEST_SKIP() << "JACK's estimate agreed with the driver's wake-up in no two cycles in a row "
                    "that carried a message, with the program and without it: this machine is "
                    "too busy to measure the placement on JACK's axis";
}

// The receiver's client closes and opens again under the same name while playing, and the window
// thread connects it again when it hears of its port, as the program does: the receiver hears
// Stop before anything (nothing handed over before the connection was made reaches it), the
// clocks left of the 16th, then Song Position Pointer and Continue and the clocks from the 16th
// that position names. A second receiver, on the sync port all along, hears every clock of the
// run, which places that 16th.
TEST(RealtimeEngineJack, AReceiverThatComesBackWhilePlayingJoinsInStep) {
    const JackServer server;
    std::optional<JackReceiver> receiver(std::in_place);
    const JackReceiver steady(4096, "steady");
    ConnectionNews news;
    JackMidiSystem midi;
    midi.setConnectionListener(&news);
    RealtimeEngine engine(midi);
    ASSERT_EQ(engine.OpenMidiPort32(JackReceiver::kPortName), 1);
    ASSERT_EQ(engine.OpenSyncPort32(steady.portName()), 1);
    engine.SetKelmoraTempo32(240);
    engine.StartKelmoraTimer32(20, 0);
    ASSERT_TRUE(waitUntil([&] { return clockCount(receiver->messages()) >= 6; }));

    receiver.reset();
    news.appeared = false;
    receiver.emplace();
    ASSERT_TRUE(waitUntil([&] { return news.appeared.load(); }));
    ASSERT_TRUE(midi.devicesConnected());
    ASSERT_TRUE(waitUntil([&] { return clockCount(receiver->messages()) >= 12; }));
    engine.StopKelmoraTimer32();
    // The receiver's second Stop: the run's.
    ASSERT_TRUE(waitUntil([&] {
        return std::ranges::count(receiver->messages(), MessageBytes{0xFC}) == 2 &&
               hasStop(steady.messages());
    }));

    std::vector<MessageBytes> heard = receiver->messages();
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.front(), MessageBytes{0xFC}) << "first of all";
    heard.erase(heard.begin(),
                std::find_if(heard.begin() + 1, heard.end(),
                             [](const MessageBytes& m) { return m != MessageBytes{0xF8}; }));
    ASSERT_GE(heard.size(), 3u);
    ASSERT_EQ(heard[0].size(), 3u);
    EXPECT_EQ(heard[0][0], 0xF2);
    EXPECT_EQ(heard[1], MessageBytes{0xFB});
    EXPECT_EQ(heard[2], MessageBytes{0xF8});
    const int position = heard[0][1] | heard[0][2] << 7;
    EXPECT_EQ(position * 6 + clockCount(heard), clockCount(steady.messages()));
    // Besides the clocks: the join and Stop, and on the sync port the run's Start and Stop.
    EXPECT_EQ(heard.size(), static_cast<std::size_t>(clockCount(heard)) + 3);
    EXPECT_EQ(steady.messages().size(),
              static_cast<std::size_t>(clockCount(steady.messages())) + 2);
}

// The busy pattern at kTempo, to the receiver.
void playBusyPattern(RealtimeEngine& engine) {
    ASSERT_EQ(engine.OpenMidiPort32(JackReceiver::kPortName), 1);
    loadBusyPattern(engine);
    engine.SetKelmoraTempo32(kTempo);
    engine.StartKelmoraTimer32(20, 0);
}

// What the performer does while the server stalls.
enum class DuringTheStall { nothing, stop, play };

// The JACK server stops for 2.6 s while playing (a machine that holds it up) and goes on, the
// performer doing nothing, pressing Stop or Play 0.8 s into it: what was due meanwhile reaches the
// receiver in no heap, no frame carrying more clocks or note-ons than a hole that plays on holds
// (a 16th's), and no note it played is left sounding. Playing on, the receiver is brought in step
// as a device that comes back: Stop, then Song Position Pointer and Continue at the 16th the run
// has reached, as the time since the run's first clock counts it (for a Play, since the run began).
// Stopped, it hears the Stop after the server goes on and no clock after it, and the next Play
// starts it as any: Start and the clock, no join.
TEST(RealtimeEngineJack, AServerThatStallsWhilePlayingSendsNoHeapAndEndsOrBringsTheDeviceInStep) {
    for (const DuringTheStall what :
         {DuringTheStall::nothing, DuringTheStall::stop, DuringTheStall::play}) {
        SCOPED_TRACE(static_cast<int>(what));
        const JackServer server;
        const JackReceiver receiver;
        JackMidiSystem midi;
        RealtimeEngine engine(midi);
        ASSERT_NO_FATAL_FAILURE(playBusyPattern(engine));
        ASSERT_TRUE(waitUntil([&] { return clockCount(receiver.messages()) >= 24; }));
        const int stepNotes = mostAtOneFrame(receiver.arrivals(), isNoteOn);
        ASSERT_GT(stepNotes, 0);
        int64_t actedNs = 0;
        {
            const Stopped stall(server.pid());
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
            actedNs = monotonicNs();
            if (what == DuringTheStall::stop) engine.StopKelmoraTimer32();
            if (what == DuringTheStall::play) engine.StartKelmoraTimer32(20, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1800));
        }
        const auto stops = [&] {
            return std::ranges::count(receiver.messages(), MessageBytes{0xFC});
        };
        // The first Song Position Pointer after a Stop.
        const auto joinOf = [](const std::vector<MessageBytes>& heard) {
            return std::find_if(
                std::ranges::find(heard, MessageBytes{0xFC}), heard.end(),
                [](const MessageBytes& m) { return m.size() == 3 && m[0] == 0xF2; });
        };
        bool joined = false;
        if (what == DuringTheStall::stop) {
            ASSERT_TRUE(waitUntil([&] { return stops() > 0; }, std::chrono::seconds(3)))
                << "no Stop after the server went on";
            // Time for a clock that would follow it.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        } else {
            joined = waitUntil(
                [&] {
                    const std::vector<MessageBytes> heard = receiver.messages();
                    return clockCount(std::vector<MessageBytes>(joinOf(heard), heard.end())) >= 24;
                },
                std::chrono::seconds(5));
            const auto stopsBefore = stops();
            engine.StopKelmoraTimer32();
            // The run's Stop, with the note-offs of the stop.
            ASSERT_TRUE(waitUntil([&] { return stops() > stopsBefore; }));
        }

        const std::vector<JackReceiver::Arrival> arrivals = receiver.arrivals();
        EXPECT_LE(mostAtOneFrame(arrivals, isClock), clocksInAHole(receiver));
        EXPECT_LE(mostAtOneFrame(arrivals, isNoteOn), stepNotes * stepsInAHole(receiver));
        std::vector<MessageBytes> heard;
        for (const JackReceiver::Arrival& a : arrivals) heard.push_back(a.bytes);
        EXPECT_EQ(leftSounding(heard), (std::set<std::pair<int, int>>{}));
        if (what == DuringTheStall::stop) {
            const auto lastStop =
                std::ranges::find(heard.rbegin(), heard.rend(), MessageBytes{0xFC});
            EXPECT_GT(arrivals[static_cast<std::size_t>(heard.rend() - lastStop) - 1].heardNs,
                      actedNs)
                << "the Stop heard is not the one given during the stall";
            EXPECT_EQ(std::count(lastStop.base(), heard.end(), MessageBytes{0xF8}), 0)
                << "clocks after the Stop";
            const std::size_t before = heard.size();
            engine.StartKelmoraTimer32(20, 0);
            ASSERT_TRUE(waitUntil(
                [&] { return clockCount(receiver.messages()) >= clockCount(heard) + 12; }));
            engine.StopKelmoraTimer32();
            std::vector<MessageBytes> next = receiver.messages();
            next.erase(next.begin(), next.begin() + static_cast<std::ptrdiff_t>(before));
            std::erase(next, MessageBytes{0xFC});
            ASSERT_GE(next.size(), 2u);
            EXPECT_EQ(next[0], MessageBytes{0xFA});
            EXPECT_EQ(next[1], MessageBytes{0xF8});
            EXPECT_EQ(std::ranges::count_if(next,
                                            [](const MessageBytes& m) {
                                                return m == MessageBytes{0xFB} || m[0] == 0xF2;
                                            }),
                      0)
                << "a join in a run that began with Start";
            continue;
        }
        ASSERT_TRUE(joined) << "no Song Position Pointer after a Stop";
        const auto join = static_cast<std::size_t>(joinOf(heard) - heard.begin());
        ASSERT_GE(heard.size(), join + 3);
        EXPECT_EQ(heard[join + 1], MessageBytes{0xFB});
        EXPECT_EQ(heard[join + 2], MessageBytes{0xF8});
        const int position = heard[join][1] | heard[join][2] << 7;
        if (what == DuringTheStall::nothing) {
            const auto first = std::ranges::find_if(
                arrivals, [](const JackReceiver::Arrival& a) { return isClock(a.bytes); });
            const double ticks =
                static_cast<double>(arrivals[join + 2].heardNs - first->heardNs) / kTickNs;
            EXPECT_NEAR(ticks, position * 6, 1.0) << "the 16th of the clock after Continue";
        } else {
            // The run's first clock, never heard, was due one lead after the clock thread took the
            // Play, at its next tick (up to one after the call), and heard one period later.
            const double ticks =
                static_cast<double>(arrivals[join + 2].heardNs - actedNs - JackMidiSystem::kLeadNs -
                                    receiver.periodNs()) /
                kTickNs;
            EXPECT_GE(ticks, position * 6 - 1.0) << "the 16th of the clock after Continue";
            EXPECT_LE(ticks, position * 6 + 2.0) << "the 16th of the clock after Continue";
        }
    }
}

// The JACK server stops for 60 ms three times, 2 s apart, while playing (a busy machine's
// hiccups, shorter than a 16th): the receiver hears no Stop, Song Position Pointer or Continue,
// and the clock goes on, every tick's but those of cycles JACK may not have delivered. A machine so busy that the server stalled for longer than
// a hole that plays on is excused, once, then skipped.
TEST(RealtimeEngineJack, AServerThatHiccupsWhilePlayingPlaysOn) {
    const auto isTransport = [](const MessageBytes& m) {
        return m == MessageBytes{0xFC} || m == MessageBytes{0xFB} || m[0] == 0xF2;
    };
    for (int attempt = 0; attempt < 2; ++attempt) {
        const JackServer server;
        const JackReceiver receiver;
        JackMidiSystem midi;
        RealtimeEngine engine(midi);
        const int64_t startedNs = monotonicNs();
        ASSERT_NO_FATAL_FAILURE(playBusyPattern(engine));
        ASSERT_TRUE(waitUntil([&] { return clockCount(receiver.messages()) >= 24; }));
        for (int hiccup = 0; hiccup < 3; ++hiccup) {
            {
                const Stopped stall(server.pid());
                std::this_thread::sleep_for(std::chrono::milliseconds(60));
            }
            std::this_thread::sleep_for(std::chrono::seconds(2));
        }
        engine.StopKelmoraTimer32();
        ASSERT_TRUE(waitUntil([&] { return hasStop(receiver.messages()); }));
        if (serverStalledSince(receiver, startedNs)) continue;

        const std::vector<JackReceiver::Arrival> arrivals = receiver.arrivals();
        std::vector<MessageBytes> heard;
        for (const JackReceiver::Arrival& a : arrivals) heard.push_back(a.bytes);
        // The run's Stop, the stop's.
        const auto stop =
            std::ranges::find(heard.rbegin(), heard.rend(), MessageBytes{0xFC}).base() - 1;
        EXPECT_EQ(std::count_if(heard.begin(), stop, isTransport), 0) << "the device was restarted";
        const auto first = std::ranges::find_if(
            arrivals, [](const JackReceiver::Arrival& a) { return isClock(a.bytes); });
        const auto stopAt = arrivals.begin() + (stop - heard.begin());
        const double ticks = static_cast<double>(stopAt->heardNs - first->heardNs) / kTickNs;
        const double missedTicks = static_cast<double>(framesJackMayHaveLost(receiver)) * 1e9 /
                                   receiver.sampleRate() / kTickNs;
        EXPECT_NEAR(clockCount(std::vector<MessageBytes>(heard.begin(), stop)), ticks,
                    2.0 + std::ceil(missedTicks))
            << "clocks missing";
        EXPECT_EQ(midi.droppedMessages(), 0u);
        return;
    }
    GTEST_SKIP() << "the JACK server stalled for longer than a hole that plays on in both runs: "
                    "this machine is too busy to tell a hiccup";
}

// A patchbay connects the program's output to a second synthesizer too, then takes the chosen
// device's connection off for a while and puts it back: the second one hears every clock of the
// run, as many as the sync device. Once the patchbay has taken the second one off, the chosen
// device is the port's only connection again: taken off and put back, it hears Stop first.
// `stalled` tells whether the server stalled while playing, which leaves out messages: then
// nothing is checked.
void playToAPatchbaysFanOut(bool& stalled) {
    const JackServer server;
    const JackReceiver device;
    const JackReceiver fan(4096, "fan");
    const JackReceiver steady(4096, "steady");
    const JackSender patchbay(true, "patchbay");
    JackMidiSystem midi;
    RealtimeEngine engine(midi);
    ASSERT_EQ(engine.OpenMidiPort32(JackReceiver::kPortName), 1);
    ASSERT_EQ(engine.OpenSyncPort32(steady.portName()), 1);
    const auto patch = [&](auto change, const JackReceiver& to) {
        ASSERT_EQ(change(patchbay.client(), "Kelmora:out 1", to.portName().c_str()), 0);
    };
    const auto steadyClocksOnward = [&](int clocks) {
        const int from = clockCount(steady.messages());
        ASSERT_TRUE(waitUntil([&] { return clockCount(steady.messages()) >= from + clocks; }));
    };
    patch(jack_connect, fan);
    engine.SetKelmoraTempo32(240);
    const int64_t startedNs = monotonicNs();
    engine.StartKelmoraTimer32(20, 0);
    steadyClocksOnward(12);
    patch(jack_disconnect, device);
    steadyClocksOnward(48);
    patch(jack_connect, device);
    steadyClocksOnward(12);

    patch(jack_disconnect, fan);
    steadyClocksOnward(12);
    patch(jack_disconnect, device);
    steadyClocksOnward(24);
    const std::size_t backAt = device.messages().size();
    const int clocksBefore = clockCount(device.messages());
    patch(jack_connect, device);
    ASSERT_TRUE(waitUntil([&] { return clockCount(device.messages()) >= clocksBefore + 12; }));
    engine.StopKelmoraTimer32();
    ASSERT_TRUE(waitUntil([&] { return hasStop(steady.messages()); }));
    stalled = serverStalledSince(steady, startedNs);
    if (stalled) return;

    const std::vector<MessageBytes> heard = device.messages();
    ASSERT_GT(heard.size(), backAt);
    EXPECT_EQ(heard[backAt], MessageBytes{0xFC}) << "first when put back as the only connection";
    // Both ports play each tick's clock at the same frame: up to the second one's last clock,
    // the sync device heard no more.
    const std::vector<uint64_t> fanned = clockFrames(fan);
    std::vector<uint64_t> synced = clockFrames(steady);
    ASSERT_FALSE(fanned.empty());
    std::erase_if(synced, [&](uint64_t frame) { return frame > fanned.back(); });
    EXPECT_EQ(fanned.size(), synced.size()) << "clocks the second connection missed";
}

TEST(RealtimeEngineJack, APatchbaysSecondConnectionHearsEverythingWhileTheDeviceIsOff) {
    // A server that stalls for longer than a message may be late (a busy machine that does not
    // schedule it in real time) leaves out clocks: the run is tried once more.
    bool stalled = false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        playToAPatchbaysFanOut(stalled);
        if (HasFailure() || !stalled) return;
    }
    GTEST_SKIP() << "the JACK server stalled for longer than a message may be late in both "
                    "runs: this machine is too busy to play the run whole";
}

// A test ended by a signal (as a time-out ends it) stops its server, which then leaves JACK's
// machine-wide table of servers instead of filling it, and nothing of it stays in JACK's
// shared-memory folder, not even the semaphore of a client still connected.
TEST(JackTestServer, GoesWithATestEndedBySigterm) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t test = fork();
    ASSERT_GE(test, 0);
    if (test == 0) {
        close(pipeFds[0]);
        const JackServer server;
        const JackReceiver receiver;
        const pid_t serverPid = server.pid();
        if (write(pipeFds[1], &serverPid, sizeof serverPid) != sizeof serverPid) _exit(1);
        for (;;) pause();
    }
    close(pipeFds[1]);
    pid_t serverPid = 0;
    const bool told = read(pipeFds[0], &serverPid, sizeof serverPid) == sizeof serverPid;
    close(pipeFds[0]);
    kill(test, SIGTERM);
    int status = 0;
    waitpid(test, &status, 0);
    ASSERT_TRUE(told);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    EXPECT_TRUE(waitUntil([&] { return kill(serverPid, 0) != 0; }));
    EXPECT_EQ(sharedMemoryFilesOfServer(test), std::vector<std::string>{});
}

}  // namespace
}  // namespace kelmora::test
