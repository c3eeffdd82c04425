#include <gtest/gtest.h>
#include <jack/jack.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "connection_news.h"
#include "jack_receiver.h"
#include "jack_sender.h"
#include "jack_server.h"
#include "midi/input_queue.h"
#include "midi/jack_lines.h"
#include "midi/jack_system.h"
#include "notification_pump.h"

namespace kelmora::test {
namespace {

class LossCount : public MidiConnectionListener {
public:
    void connectionLost() override { ++count; }
    void deviceAppeared() override {}
    std::atomic<int> count{0};
};

std::unique_ptr<MidiOutPort> openReceiverPort(JackMidiSystem& midi) {
    return midi.openOutPort(JackReceiver::kPortName, OutRole::sequencer);
}

// No request to JACK keeps the window thread waiting more than a second, and the program ends
// within 2 s, whatever JACK does: with a margin for a busy machine.
constexpr std::chrono::milliseconds kLongestWait{1500};
constexpr std::chrono::milliseconds kLongestEnd{2500};

// The longest of the calls it made.
class LongestCall {
public:
    void operator()(const std::function<void()>& call) {
        const auto start = std::chrono::steady_clock::now();
        call();
        longest_ = std::max(longest_, std::chrono::steady_clock::now() - start);
    }
    std::chrono::milliseconds longest() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(longest_);
    }

private:
    std::chrono::steady_clock::duration longest_{};
};

// After a replacement the program is the client "Kelmora" again, with only the new client's port
// "out 1" (`port`), which plays to the receiver: a lost client left open would keep its ports,
// and the new one would come up as "Kelmora-01", where no patchbay's stored routing finds it. The
// program then ends in time.
void expectReplacementUnderItsName(std::unique_ptr<MidiOutPort>& port,
                                   std::unique_ptr<JackMidiSystem>& midi,
                                   const JackReceiver& receiver, const JackSender& probe) {
    EXPECT_EQ(probe.portsMatching("^Kelmora"), std::vector<std::string>{"Kelmora:out 1"});
    EXPECT_EQ(probe.connectionsOf("Kelmora:out 1"), std::vector<std::string>{"receiver:in"});
    const uint8_t note[] = {0x90, 60, 100};
    port->send(note);
    EXPECT_TRUE(waitUntil([&] { return !receiver.messages().empty(); }));
    EXPECT_EQ(receiver.messages(), (std::vector<MessageBytes>{{0x90, 60, 100}}));
    LongestCall ending;
    ending([&] {
        port.reset();
        midi->setConnectionListener(nullptr);
        midi.reset();
    });
    EXPECT_LT(ending.longest(), kLongestEnd) << ending.longest().count() << " ms";
}

// The server stops while a port is open: the listener hears of it, sending drops without
// waiting, and once a server runs again the system opens ports on it, while the port of the lost
// server closes without waiting either. The semaphore the lost client had goes with its server.
TEST(JackMidiSystem, OpensPortsAgainOnceAServerIsBackAfterOneWentAway) {
    JackMidiSystem midi;
    LossCount losses;
    midi.setConnectionListener(&losses);
    auto server = std::make_unique<JackServer>();
    std::unique_ptr<MidiOutPort> lostPort;
    {
        const JackReceiver receiver;
        lostPort = openReceiverPort(midi);
        ASSERT_NE(lostPort, nullptr);
    }
    server.reset();
    EXPECT_EQ(sharedMemoryFilesOfServer(getpid()), std::vector<std::string>{});
    ASSERT_TRUE(waitUntil([&] { return losses.count > 0; }));
    const uint8_t note[] = {0x90, 60, 100};
    lostPort->send(note);
    // Without a server nothing is listed; reading the list lets go of the lost connection, which
    // JACK needs before any client of this process can connect to a new server.
    EXPECT_EQ(midi.outputDevices(), std::nullopt);

    server = std::make_unique<JackServer>();
    const JackReceiver receiver;
    const std::unique_ptr<MidiOutPort> port = openReceiverPort(midi);
    ASSERT_NE(port, nullptr);
    port->send(note);
    EXPECT_TRUE(waitUntil([&] {
        return receiver.messages() == std::vector<MessageBytes>{{0x90, 60, 100}};
    }));
    lostPort.reset();
    midi.setConnectionListener(nullptr);
}

// A device that is both the Sequencer Out and the Sync Only device is reached from the sequencer's
// port, "out 1", through one connection: what both ports send arrives once each, and "out 2"
// carries nothing.
TEST(JackMidiSystem, ADeviceThatIsBothOutputsIsReachedFromTheSequencersPortOnce) {
    const JackServer server;
    const JackReceiver receiver;
    const JackSender asking;
    JackMidiSystem midi;
    const std::unique_ptr<MidiOutPort> notes = openReceiverPort(midi);
    const std::unique_ptr<MidiOutPort> clock =
        midi.openOutPort(JackReceiver::kPortName, OutRole::sync);
    ASSERT_NE(notes, nullptr);
    ASSERT_NE(clock, nullptr);
    EXPECT_EQ(asking.connectionsOf("Kelmora:out 1"), std::vector<std::string>{"receiver:in"});
    EXPECT_EQ(asking.connectionsOf("Kelmora:out 2"), std::vector<std::string>{});
    const uint8_t note[] = {0x90, 60, 100};
    const uint8_t tick[] = {0xF8};
    notes->send(note);
    clock->send(tick);
    EXPECT_TRUE(waitUntil([&] { return receiver.messages().size() >= 2; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(receiver.messages(), (std::vector<MessageBytes>{{0x90, 60, 100}, {0xF8}}));
}

// A patchbay takes the program's "out 1 -> krec" off and makes it again: its own now. Another
// device chosen as the Sequencer Out (out 1's opening closed, and one opened to alpha) leaves it
// in place, and krec hears what out 1 plays.
TEST(JackMidiSystem, AConnectionAPatchbayMadeAgainOutlastsAnotherDeviceChosen) {
    const JackServer server;
    const JackReceiver krec(4096, "krec");
    const JackReceiver alpha(4096, "alpha");
    const JackSender patchbay(true, "patchbay");
    ConnectionNews news;
    JackMidiSystem midi;
    midi.setConnectionListener(&news);
    std::unique_ptr<MidiOutPort> port = midi.openOutPort("krec:in", OutRole::sequencer);
    ASSERT_NE(port, nullptr);
    ASSERT_EQ(jack_disconnect(patchbay.client(), "Kelmora:out 1", "krec:in"), 0);
    ASSERT_EQ(jack_connect(patchbay.client(), "Kelmora:out 1", "krec:in"), 0);
    // JACK tells in order: once it has told of a later port, it has told of both.
    news.appeared = false;
    const JackSender newcomer(true, "newcomer");
    ASSERT_TRUE(waitUntil([&] { return news.appeared.load(); }));

    port.reset();
    port = midi.openOutPort("alpha:in", OutRole::sequencer);
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(patchbay.connectionsOf("Kelmora:out 1"),
              (std::vector<std::string>{"alpha:in", "krec:in"}));
    const uint8_t note[] = {0x90, 60, 100};
    port->send(note);
    EXPECT_TRUE(waitUntil([&] { return !krec.messages().empty() && !alpha.messages().empty(); }));
    EXPECT_EQ(krec.messages(), (std::vector<MessageBytes>{{0x90, 60, 100}}));
    port.reset();
    midi.setConnectionListener(nullptr);
}

// The program's client, its input fed by "feeding:out" and its sequencer port open to the
// receiver, counting its losses.
struct FedClient {
    FedClient() {
        midi.setConnectionListener(&losses);
        input = midi.openInput("feeding:out", queue);
        port = openReceiverPort(midi);
    }
    ~FedClient() {
        input.reset();
        port.reset();
        midi.setConnectionListener(nullptr);
    }
    FedClient(const FedClient&) = delete;
    FedClient& operator=(const FedClient&) = delete;

    JackSender feeding{true, "feeding"};
    JackMidiSystem midi;
    LossCount losses;
    MidiInputQueue queue;
    std::unique_ptr<MidiInputConnection> input;
    std::unique_ptr<MidiOutPort> port;
};

// JACK stops running the program's client while its server runs on (a stand-in: the client's
// input is fed by a sender whose callback does not return, so that JACK never gets to the
// client; in sync mode the server then begins a cycle only every ten client timeouts). The
// connection watch's check (here four times a second) finds it within 5 s: the listener hears of
// a loss, once, and the next opening makes a new client under the program's name, which plays;
// no call keeps the window thread waiting long, and the program then ends in time.
TEST(JackMidiSystem, AClientJackDoesNotRunIsReplacedAndPlays) {
    const JackServer server;
    const JackReceiver receiver;
    JackSender feeding(true, "feeding");
    auto midi = std::make_unique<JackMidiSystem>();
    LossCount losses;
    midi->setConnectionListener(&losses);
    MidiInputQueue queue;
    std::unique_ptr<MidiInputConnection> input = midi->openInput("feeding:out", queue);
    std::unique_ptr<MidiOutPort> port = openReceiverPort(*midi);
    ASSERT_NE(input, nullptr);
    ASSERT_NE(port, nullptr);
    feeding.holdCycles(true);
    const auto held = std::chrono::steady_clock::now();
    LongestCall windowCall;
    const bool found = waitUntil(
        [&] {
            windowCall([&] { midi->awaitDevices(false); });
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            return losses.count > 0;
        },
        std::chrono::seconds(20));
    const auto foundAfter = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - held);
    feeding.holdCycles(false);
    EXPECT_TRUE(found);
    EXPECT_LE(foundAfter, std::chrono::seconds(5)) << "found after " << foundAfter.count() << " ms";
    input.reset();
    port.reset();
    EXPECT_EQ(losses.count, 1);

    windowCall([&] { port = openReceiverPort(*midi); });
    ASSERT_NE(port, nullptr);
    EXPECT_LT(windowCall.longest(), kLongestWait) << windowCall.longest().count() << " ms";
    expectReplacementUnderItsName(port, midi, receiver, feeding);
}

// The server stops answering while the client is in the graph, and JACK tells the client
// nothing (as when a server's refusals left it without notifications): the connection watch's
// check, once a second, finds the server's frame counter standing still and its request
// unanswered, and the listener hears of a loss, once, without the window thread waiting long.
// Once the server goes on, the next opening makes a new client under the program's name, and the
// program then ends in time.
TEST(JackMidiSystem, AServerThatStopsAnsweringIsALoss) {
    const JackServer server;
    const JackReceiver receiver;
    const JackSender probe(false);
    auto midi = std::make_unique<JackMidiSystem>();
    LossCount losses;
    midi->setConnectionListener(&losses);
    std::unique_ptr<MidiOutPort> port = openReceiverPort(*midi);
    ASSERT_NE(port, nullptr);
    LongestCall windowCall;
    {
        const StoppedServer stopped(server);
        EXPECT_TRUE(waitUntil(
            [&] {
                windowCall([&] { midi->awaitDevices(false); });
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
                return losses.count > 0;
            },
            std::chrono::seconds(20)));
        port.reset();
    }
    EXPECT_EQ(losses.count, 1);

    // Going on, the server answers again: a new client plays.
    EXPECT_TRUE(waitUntil([&] {
        windowCall([&] { port = openReceiverPort(*midi); });
        return port != nullptr;
    }));
    ASSERT_NE(port, nullptr);
    EXPECT_LT(windowCall.longest(), kLongestWait) << windowCall.longest().count() << " ms";
    expectReplacementUnderItsName(port, midi, receiver, probe);
}

// MIDI Setup's OK closes the Sequencer Out's port and opens it again, in one action. Meeting a
// server pause under a second, the closing's waits spend most of the window thread's allowance
// and the opening may run out of what is left: the program's own limit, no loss. The device
// opens then, or at the connection watch's next look a second later, and plays.
TEST(JackMidiSystem, AnActionMeetingAServerPauseUnderASecondLosesNothing) {
    const JackServer server;
    const JackReceiver receiver;
    JackMidiSystem midi;
    LossCount losses;
    midi.setConnectionListener(&losses);
    std::unique_ptr<MidiOutPort> port = openReceiverPort(midi);
    ASSERT_NE(port, nullptr);
    // The window thread idle before the action, as after a click: its whole allowance.
    std::this_thread::sleep_for(JackServerCalls::kAnswerWait);
    std::optional<StoppedServer> paused(std::in_place, server);
    std::thread goingOn([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(900));
        paused.reset();
    });
    port.reset();
    port = openReceiverPort(midi);
    goingOn.join();
    if (port == nullptr) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        midi.awaitDevices(true);
        port = openReceiverPort(midi);
    }
    ASSERT_NE(port, nullptr);
    const uint8_t note[] = {0x90, 60, 100};
    port->send(note);
    EXPECT_TRUE(waitUntil([&] { return !receiver.messages().empty(); }));
    EXPECT_EQ(losses.count, 0);
    port.reset();
    midi.setConnectionListener(nullptr);
}

// A client ahead of the program's in JACK's graph (one that feeds its input) stalls, as a host
// loading a plugin does, and JACK runs nothing behind it meanwhile. The connection watch's check
// (here four times a second, more often than the watch) takes a stall of 1.5 s for no loss: the
// client stays, and with it a patchbay's connection of its port. One of 4 s is a loss, once.
TEST(JackMidiSystem, AClientHeldUpForLessThan3SecondsIsNoLoss) {
    using std::chrono::milliseconds;
    const JackServer server;
    const JackReceiver receiver;
    const JackReceiver patched(4096, "patched");
    struct Case {
        milliseconds held;
        int losses;
    };
    for (const Case c : {Case{milliseconds(1500), 0}, Case{milliseconds(4000), 1}}) {
        SCOPED_TRACE(c.held.count());
        FedClient fed;
        ASSERT_NE(fed.input, nullptr);
        ASSERT_NE(fed.port, nullptr);
        patched.connectFrom("Kelmora:out 1");
        const auto check = [&](milliseconds during) {
            const auto end = std::chrono::steady_clock::now() + during;
            while (std::chrono::steady_clock::now() < end) {
                fed.midi.awaitDevices(false);
                std::this_thread::sleep_for(milliseconds(250));
            }
        };
        fed.feeding.holdCycles(true);
        check(c.held);
        fed.feeding.holdCycles(false);
        check(milliseconds(1000));
        EXPECT_EQ(fed.losses.count, c.losses);
        if (c.losses == 0) {
            EXPECT_EQ(fed.feeding.connectionsOf("Kelmora:out 1"),
                      (std::vector<std::string>{"patched:in", "receiver:in"}));
        }
    }
}

// Holds JACK's process thread where the queue tells of the first message, as a slow listener
// would, for less than a closing waits on a client JACK does not run.
class HoldingListener : public MidiInputListener {
public:
    void messagesWaiting() override {
        if (!told.exchange(true)) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::atomic<bool> told{false};
};

// An input closed on a lost client that JACK still runs (a request went unanswered while the
// server was stopped, and the server went on) returns only once the cycle delivering to its queue
// has ended: its owner may free the queue right after, and nothing writes to it any more.
TEST(JackMidiSystem, ClosingAnInputOfALostClientWaitsForTheCycleInFlight) {
    const JackServer server;
    const JackReceiver receiver;
    JackSender keys;
    JackMidiSystem midi;
    LossCount losses;
    midi.setConnectionListener(&losses);
    MidiInputQueue queue;
    HoldingListener holding;
    queue.setDelivering(true);
    queue.setEvents(true);
    queue.setListener(&holding);
    std::unique_ptr<MidiInputConnection> input = midi.openInput(JackSender::kPortName, queue);
    ASSERT_NE(input, nullptr);
    // The window thread idle before the opening: its request waits the whole allowance, and left
    // unanswered over it, tells of a lost server.
    std::this_thread::sleep_for(JackServerCalls::kAnswerWait);
    {
        const StoppedServer stopped(server);
        EXPECT_EQ(openReceiverPort(midi), nullptr);
    }
    ASSERT_EQ(losses.count, 1);
    // The server goes on with an xrun. The sender is held only once JACK runs its clients again:
    // in async mode, a client JACK finds in its callback at that xrun can leave it running no
    // client at all, never switching to the graph with the port registered meanwhile.
    const std::size_t cycles = receiver.cycles().size();
    if (!waitUntil([&] { return receiver.cycles().size() > cycles + 2; },
                   std::chrono::seconds(2))) {
        GTEST_SKIP() << "JACK ran no client after the server went on: the lost client's cycle "
                        "cannot be waited for";
    }
    // Both in one cycle, the second delivered after the listener has held it.
    keys.holdCycles(true);
    keys.send({0x90, 60, 100});
    keys.send({0x80, 60, 0});
    keys.holdCycles(false);
    ASSERT_TRUE(waitUntil([&] { return holding.told.load(); }));
    input.reset();
    const int closed = queue.count();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(queue.count(), closed) << "written after the input closed";
    midi.setConnectionListener(nullptr);
}

// The program ends while its JACK server answers nothing (stopped): closing the ports and the
// system, as the program's exit does, keeps it waiting only briefly, whatever JACK does.
TEST(JackMidiSystem, EndsInTimeWhileTheServerDoesNotAnswer) {
    const JackServer server;
    const JackReceiver receiver;
    const JackSender keys;
    auto midi = std::make_unique<JackMidiSystem>();
    MidiInputQueue queue;
    std::unique_ptr<MidiInputConnection> input = midi->openInput(JackSender::kPortName, queue);
    std::unique_ptr<MidiOutPort> port = openReceiverPort(*midi);
    ASSERT_NE(input, nullptr);
    ASSERT_NE(port, nullptr);
    std::atomic<bool> ended{false};
    std::thread ending;
    {
        const StoppedServer stopped(server);
        const auto start = std::chrono::steady_clock::now();
        ending = std::thread([&] {
            port.reset();
            input.reset();
            midi.reset();
            ended = true;
        });
        // Far beyond the program's own bound, which is under 2 s.
        const bool inTime = waitUntil([&] { return ended.load(); }, std::chrono::seconds(6));
        EXPECT_TRUE(inTime) << "still closing after "
                            << std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now() - start)
                                   .count()
                            << " ms";
    }
    ending.join();
}

class AppearanceCount : public MidiConnectionListener {
public:
    void connectionLost() override {}
    void deviceAppeared() override { ++count; }
    std::atomic<int> count{0};
};

// What the system tells of: another client's port, and not the program's own activation or
// ports. A device that is listed but cannot be connected (its client has not activated), tried
// again at each telling as the window thread does, makes no new telling by failing: a loop of
// tries would keep a core busy.
TEST(JackMidiSystem, TellsOfOtherClientsPortsNotOfItsOwnDoings) {
    const JackServer server;
    JackMidiSystem midi;
    AppearanceCount appeared;
    midi.setConnectionListener(&appeared);
    const auto quietFor = [&](std::chrono::milliseconds ms) {
        const int before = appeared.count;
        std::this_thread::sleep_for(ms);
        return appeared.count == before;
    };
    midi.awaitDevices(true);
    const JackReceiver receiver;
    ASSERT_TRUE(waitUntil([&] { return appeared.count > 0; })) << "another client's port";
    ASSERT_TRUE(quietFor(std::chrono::milliseconds(300)));
    const std::unique_ptr<MidiOutPort> port = openReceiverPort(midi);
    ASSERT_NE(port, nullptr);
    EXPECT_TRUE(quietFor(std::chrono::milliseconds(300))) << "its own port and connection";

    std::optional<JackSender> loading(std::in_place, false);
    ASSERT_TRUE(waitUntil([&] { return appeared.count > 0; }));
    MidiInputQueue queue;
    int tries = 0;
    int seen = appeared.count;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (std::chrono::steady_clock::now() < end) {
        if (appeared.count != seen) {
            seen = appeared.count;
            ++tries;
            EXPECT_EQ(midi.openInput(JackSender::kPortName, queue), nullptr);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_LE(tries, 2);
    EXPECT_EQ(midi.openInput(JackSender::kPortName, queue), nullptr);
    loading->activate();
    ASSERT_TRUE(waitUntil([&] { return appeared.count != seen; })) << "its activation";
    EXPECT_NE(midi.openInput(JackSender::kPortName, queue), nullptr);
    midi.awaitDevices(false);
    midi.setConnectionListener(nullptr);
}

// A listener whose first telling lasts until it is released, and that notes whether it was
// detached meanwhile.
class SlowListener : public MidiConnectionListener {
public:
    void connectionLost() override {}
    void deviceAppeared() override {
        if (inside.exchange(true)) return;
        while (!released) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        detachedMeanwhile = detached.load();
        told = true;
    }
    std::atomic<bool> inside{false};
    std::atomic<bool> released{false};
    std::atomic<bool> detached{false};
    std::atomic<bool> detachedMeanwhile{false};
    std::atomic<bool> told{false};
};

// The connection watch detaches itself when it goes, while the client may stay in JACK's graph
// (a device awaited, also at the program's end) and one of JACK's threads may be telling it
// something: the detaching returns only once that telling is over.
TEST(JackMidiSystem, DetachesAListenerOnlyOnceNothingTellsItAnyMore) {
    const JackServer server;
    JackMidiSystem midi;
    SlowListener listener;
    midi.setConnectionListener(&listener);
    midi.awaitDevices(true);
    const JackReceiver receiver;
    ASSERT_TRUE(waitUntil([&] { return listener.inside.load(); }));
    std::thread detaching([&] {
        midi.setConnectionListener(nullptr);
        listener.detached = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    listener.released = true;
    detaching.join();
    ASSERT_TRUE(waitUntil([&] { return listener.told.load(); }));
    EXPECT_FALSE(listener.detachedMeanwhile);
    midi.awaitDevices(false);
}

// While no server runs, the window thread looks for one again and again (the connection watch
// every second, the openings it tries, the lists): JACK's lines on the server's absence are no
// news. JACK's other lines still go to standard error as JACK prints them.
TEST(JackMidiSystem, LooksForAServerThatDoesNotRunQuietly) {
    // Every later test names the server it starts.
    setenv("JACK_DEFAULT_SERVER", ("kelmora-absent-" + std::to_string(getpid())).c_str(), 1);
    JackMidiSystem midi;
    MidiInputQueue queue;
    testing::internal::CaptureStderr();
    midi.awaitDevices(true);
    const std::unique_ptr<MidiOutPort> port = midi.openOutPort("x:in", OutRole::sequencer);
    const std::unique_ptr<MidiInputConnection> input = midi.openInput("x:out", queue);
    midi.awaitDevices(true);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(port, nullptr);
    EXPECT_EQ(input, nullptr);
    midi.awaitDevices(false);

    testing::internal::CaptureStderr();
    EXPECT_EQ(jack_client_open("other", JackNoStartServer, nullptr), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("jack server is not running"),
              std::string::npos);
}

// A stored device choice is a place in a list, so the same devices make the same list in whatever
// order their clients registered, also when JACK gives the place of a port that left to the next
// one (a restarted synth's): in name order.
TEST(JackMidiSystem, ListsTheSameDevicesInOneOrderWhateverOrderTheyRegisteredIn) {
    struct Case {
        std::vector<std::string> steps;  // a client that registers, or "-" and one that leaves
        std::vector<std::string> listed;
    };
    const std::vector<Case> cases = {
        {{"a", "b", "c"}, {"a:in", "b:in", "c:in"}},
        {{"c", "b", "a"}, {"a:in", "b:in", "c:in"}},
        {{"b", "c", "a"}, {"a:in", "b:in", "c:in"}},
        {{"a", "b", "c", "-a", "d"}, {"b:in", "c:in", "d:in"}},
        {{"a", "b", "c", "-a", "a"}, {"a:in", "b:in", "c:in"}},
    };
    const JackServer server;
    JackMidiSystem midi;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        std::map<std::string, std::unique_ptr<JackReceiver>> devices;
        for (const std::string& step : cases[i].steps) {
            if (step.starts_with("-")) {
                devices.erase(step.substr(1));
            } else {
                devices[step] = std::make_unique<JackReceiver>(16, step);
            }
        }
        EXPECT_EQ(midi.outputDevices(), cases[i].listed) << "case " << i;
    }
}

// Listens where the JACK server named `name` would, and ends every connection at once: a server
// that runs but lets no client in.
class RefusingServer {
public:
    explicit RefusingServer(const std::string& name)
        : path_("/dev/shm/jack_" + name + "_" + std::to_string(getuid()) + "_0"),
          socket_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path_.copy(address.sun_path, sizeof address.sun_path - 1);
        if (bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            listen(socket_, 8) != 0) {
            close(socket_);
            throw std::runtime_error("cannot listen at " + path_);
        }
        accepting_ = std::thread([this] {
            for (int connection; (connection = accept(socket_, nullptr, nullptr)) >= 0;) {
                close(connection);
            }
        });
    }
    ~RefusingServer() {
        // Which ends the wait in accept().
        shutdown(socket_, SHUT_RDWR);
        accepting_.join();
        close(socket_);
        unlink(path_.c_str());
    }
    RefusingServer(const RefusingServer&) = delete;
    RefusingServer& operator=(const RefusingServer&) = delete;

private:
    std::string path_;
    int socket_;
    std::thread accepting_;
};

// A server that runs but refuses the client is news, told by JACK's own lines, once: not again at
// every later look (the connection watch looks every second) until one found no server running
// (or a client opened).
TEST(JackMidiSystem, TellsOfAServerThatRefusesTheClientOnce) {
    const std::string name = "kelmora-refusing-" + std::to_string(getpid());
    setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
    JackMidiSystem midi;
    const auto printedByALook = [&] {
        testing::internal::CaptureStderr();
        EXPECT_EQ(midi.outputDevices(), std::nullopt);
        return testing::internal::GetCapturedStderr();
    };
    std::optional<RefusingServer> server(std::in_place, name);
    EXPECT_NE(printedByALook(), "");
    EXPECT_EQ(printedByALook(), "") << "told already";
    EXPECT_EQ(midi.refusals(), 1u) << "one refusal, a failure of every device";
    server.reset();
    EXPECT_EQ(printedByALook(), "") << "no server runs";
    EXPECT_EQ(midi.refusals(), 1u);
    server.emplace(name);
    EXPECT_NE(printedByALook(), "") << "refused after a look that found none";
    EXPECT_EQ(midi.refusals(), 2u);
}

// A server whose every client place is taken refuses a new client before it reaches the client's
// notification thread: the look tells of the refusal, once, and returns at once, as the thread
// never heard the server and holds nothing of JACK's library.
TEST(JackMidiSystem, ARefusalBeforeTheServerReachedTheClientKeepsTheLookShort) {
    const JackServer server;
    // The test's own clients need not log.
    jack_set_info_function(+[](const char*) {});
    JackMidiSystem midi;
    // JACK prints the refusal of the last one.
    testing::internal::CaptureStderr();
    std::vector<jack_client_t*> fillers;
    for (jack_client_t* c = nullptr;
         fillers.size() < 1024 &&
         (c = jack_client_open(("filler" + std::to_string(fillers.size())).c_str(),
                               JackNoStartServer, nullptr)) != nullptr;) {
        fillers.push_back(c);
    }
    testing::internal::GetCapturedStderr();
    ASSERT_LT(fillers.size(), 1024u) << "the server took every client";
    testing::internal::CaptureStderr();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(midi.outputDevices(), std::nullopt);
    const auto took = std::chrono::steady_clock::now() - start;
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("Cannot open Kelmora client"), std::string::npos) << printed;
    EXPECT_EQ(midi.refusals(), 1u);
    EXPECT_LT(took, HeldJackLines::kNotificationWait)
        << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    for (jack_client_t* c : fillers) jack_client_close(c);
}

// The program's MIDI system in a process of its own (tests/engine/jack_looking_program.cpp),
// sending a note to `device` at each look once its port opens, its standard error going to a file
// of its own; ended with the object.
class LookingProgram {
public:
    explicit LookingProgram(const std::string& device)
        : log_(std::filesystem::temp_directory_path() /
               ("kelmora-looking-" + std::to_string(getpid()) + ".log")),
          pid_(fork()) {
        if (pid_ == 0) {
            if (freopen(log_.c_str(), "w", stderr) == nullptr) _exit(127);
            execl(KELMORA_LOOKING_PROGRAM, KELMORA_LOOKING_PROGRAM, device.c_str(), nullptr);
            _exit(127);
        }
    }
    ~LookingProgram() {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        std::filesystem::remove(log_);
    }
    LookingProgram(const LookingProgram&) = delete;
    LookingProgram& operator=(const LookingProgram&) = delete;

    pid_t pid() const { return pid_; }
    std::string printed() const {
        std::ifstream log(log_);
        return {std::istreambuf_iterator<char>(log), {}};
    }

private:
    std::filesystem::path log_;
    pid_t pid_;
};

// Watches JACK's shared-memory folder for the notification socket of the program's client, which
// the client removes once the server has reached it.
class ClientSocketWatch {
public:
    ClientSocketWatch() : fd_(inotify_init1(IN_CLOEXEC)) {
        if (fd_ < 0 || inotify_add_watch(fd_, "/dev/shm", IN_CREATE | IN_DELETE) < 0) {
            throw std::runtime_error("cannot watch /dev/shm");
        }
    }
    ~ClientSocketWatch() { close(fd_); }
    ClientSocketWatch(const ClientSocketWatch&) = delete;
    ClientSocketWatch& operator=(const ClientSocketWatch&) = delete;

    // Whether the socket was made and then removed within `bound`.
    bool awaitRemoval(std::chrono::milliseconds bound) const {
        const std::string name = "jack_Kelmora_" + std::to_string(getuid()) + "_0";
        const auto end = std::chrono::steady_clock::now() + bound;
        bool made = false;
        alignas(inotify_event) char events[4096];
        while (std::chrono::steady_clock::now() < end) {
            pollfd ready{fd_, POLLIN, 0};
            if (poll(&ready, 1, 10) <= 0) continue;
            const ssize_t length = read(fd_, events, sizeof events);
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                if (event->len == 0 || name != event->name) continue;
                made |= (event->mask & IN_CREATE) != 0;
                if (made && (event->mask & IN_DELETE) != 0) return true;
            }
        }
        return false;
    }

private:
    int fd_;
};

// The program is stopped for seconds the instant the server has reached its new client (a busy
// machine may stop it so): the server, waiting in vain for the client's answer to its first
// notification, refuses it, and JACK's library ends the client's notification thread while that
// thread answers (the looking program makes the answer long). The refusal is told once, by JACK's
// lines, and the program's next look opens a client that plays.
TEST(JackMidiSystem, ALookAfterARefusalWhileTheProgramWasStoppedOpensAClientThatPlays) {
    const JackServer server(true);
    // The test's own clients need not log.
    jack_set_info_function(+[](const char*) {});
    const JackReceiver receiver;
    const ClientSocketWatch watch;
    const LookingProgram program(JackReceiver::kPortName);
    ASSERT_TRUE(watch.awaitRemoval(std::chrono::seconds(10)));
    kill(program.pid(), SIGSTOP);
    // Far beyond the server's wait for an answer, 2 s.
    std::this_thread::sleep_for(std::chrono::milliseconds(3800));
    kill(program.pid(), SIGCONT);
    EXPECT_TRUE(waitUntil([&] { return !receiver.messages().empty(); }, std::chrono::seconds(10)))
        << "never heard after the refusal; the program printed:\n"
        << program.printed();
    const std::string printed = program.printed();
    const std::string told = "Cannot open Kelmora client";
    const std::size_t first = printed.find(told);
    EXPECT_NE(first, std::string::npos) << printed;
    EXPECT_EQ(printed.find(told, first + 1), std::string::npos) << "told once:\n" << printed;
}

// The driver's wake-up for each cycle, as a process callback reads it on the monotonic clock,
// comes before the callback runs (JACK rounds the frames since the wake-up down: by up to a frame
// less), and shortly before for a client alone in the graph. JACK's own clock is another one,
// hundreds of milliseconds apart from the monotonic clock on some machines.
TEST(JackCycleReader, FindsTheDriversWakeUpJustBeforeTheCallbackOnTheMonotonicClock) {
    const JackServer server;
    const JackReceiver receiver;
    ASSERT_TRUE(waitUntil([&] { return receiver.cycles().size() > 20; }));
    const std::vector<JackReceiver::Cycle> cycles = receiver.cycles();
    const int64_t frameNs = 1'000'000'000 / receiver.sampleRate() + 1;
    std::vector<int64_t> lateNs;
    for (const JackReceiver::Cycle& c : cycles) {
        EXPECT_LE(c.wakeUpNs, c.calledNs + frameNs + 2'000);
        lateNs.push_back(c.calledNs - c.wakeUpNs);
    }
    std::ranges::sort(lateNs);
    EXPECT_LT(lateNs[lateNs.size() / 2], 2'000'000) << "the callback runs this long after the "
                                                       "wake-up, half the time";
}

}  // namespace
}  // namespace kelmora::test
