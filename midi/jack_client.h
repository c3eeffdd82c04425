#pragma once

#include <jack/jack.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "client_health.h"
#include "client_ports.h"
#include "jack_cycle_reading.h"
#include "jack_placement.h"
#include "jack_reports.h"
#include "jack_server_calls.h"
#include "left_sounding.h"
#include "midi_system.h"
#include "realtime_ring.h"
#include "sounding_notes.h"

namespace kelmora {

class MidiInputQueue;

// One JACK client with a fixed set of ports, made once: JACK's process thread finds everything it
// uses in place for as long as the client is active. The window thread opens, connects and closes,
// through requests that a server which does not answer keeps waiting only briefly
// (JackServerCalls); each port's one sending thread pushes into its sender's ring; JACK's
// notification thread tells the ports' bookkeeping what it hears (ClientPorts::news()) and keeps
// the output ports' connection state.
//
// The client is one the server runs, or none: one that its server leaves (it stopped, does not
// answer a request, refused the activation, or does not run the client's process callback while
// it runs its cycles) is lost, the listener told of it once, and a new one is made at the next
// look.
class JackClient : private PortGraph {
public:
    static constexpr const char* kName = "Kelmora";
    // The engine's two ports and the output control.
    static constexpr std::size_t kSendersPerPort = 4;

    // A message handed over for one output port.
    struct Stamped {
        int64_t ns = 0;
        std::array<uint8_t, 3> bytes{};
        uint8_t size = 0;
        // For a timed message, the port's rejoins its sender had taken: handed over before the
        // latest, it is not played while the device that came back is all the port reaches.
        // None for one sent at once.
        std::optional<uint32_t> rejoins;
        // For a timed message, a 16th at its sender's tempo: how far behind its place it may
        // still play (missedItsTime()).
        int64_t sixteenthNs = kShortestSixteenthNs;
    };

    // Takes over `client`, which JACK opened. The reports and the requests' queue are shared:
    // JACK's threads and the requests may outlive the system that made the client.
    static std::shared_ptr<JackClient> open(std::shared_ptr<JackReports> reports,
                                            std::shared_ptr<JackServerCalls> calls,
                                            jack_client_t* client);
    JackClient(const JackClient&) = delete;
    JackClient& operator=(const JackClient&) = delete;
    ~JackClient() override = default;

    // Closes the client through its requests' thread, which keeps it until JACK has closed it:
    // JACK opens no new client while one of a lost server is still open, and may run the process
    // callback until then, which from now on plays, delivers and reports nothing. The ports still
    // open on it go on dropping what they are given until they close. What its output ports left
    // going is kept in `left` once JACK has closed it.
    static void retire(std::shared_ptr<JackClient> client, std::shared_ptr<LeftSounding> left);
    // Window thread, about once a second: a client in the graph that JACK has not run for 3 s at
    // least while the server began cycles (ClientHealth), or whose server began no cycle over a
    // few checks and no longer answers, is lost.
    void checkRunning();

    bool lost() const { return lost_.load(std::memory_order_acquire); }
    std::atomic<uint64_t>& dropped() { return reports_->dropped; }

    // The MIDI ports of the other clients, in JACK's order: `inputs` = those that send to us (our
    // input devices).
    DeviceListing devices(bool inputs) const;

    // Connects again each port in use that is not connected to its device (gone and back, or
    // taken off by someone else); false when a device is still missing or the server has gone.
    bool reconnect();
    // Connects again only the ports whose device registered its port again since (its client
    // came back): a connection someone removed from a device that stayed stays removed.
    void reconnectReturned();
    // Keeps the client in JACK's graph, with nothing open too, so that it hears of the devices
    // that appear.
    void stayActive(bool on);

    // A sender on the port that carries `role` to `device` (outPortFor), connecting that port
    // first when it is idle (a connection someone else made is taken as it is); -1s when it
    // carries its role to another device or does not connect. The port's first sender sends at
    // once what ends what a closed client left going on the device (`left`).
    std::pair<int, int> openSender(const std::string& device, OutRole role, LeftSounding& left);
    // How many times the slot's port went from not connected to connected to its device, or
    // fell behind (Reach).
    uint32_t rejoins(int slot) const;
    void send(int slot, int sender, const Stamped& message);
    // What the sender still holds goes out first; the last sender of a port ends the port's
    // connection to its device, and only where the program made it.
    void closeSender(int slot, int sender);

    // The input slot connected from `device`, whose messages go to `queue`; -1 when none.
    int openInput(const std::string& device, MidiInputQueue& queue);
    // Returns once JACK's process thread no longer delivers to the queue.
    void closeInput(int slot);

private:
    // Far more than the lead and the busiest JACK period hold: a tick sends at most a few dozen
    // messages.
    static constexpr std::size_t kRingMessages = 1024;

    enum class SenderState : uint8_t { free, open, closing };

    // An output port's connections as JACK's process thread needs them, in one word
    // (OutSlot::reach) that each cycle reads once, so that nothing in it is older than the rest:
    // whether the port is connected to its device, whether it is connected to other ports too
    // (a patchbay's fan-out), and how many times it went from not connected to connected to its
    // device since it was first connected, whoever connected it (markConnected()), or fell behind:
    // a cycle found timed messages that had missed their time (missedItsTime(): a server that
    // stalled), which are not played, and the device is brought in step as after a rejoin.
    struct Reach {
        static constexpr uint64_t kConnected = 1;
        static constexpr uint64_t kOthers = 2;
        // The port is being connected to its device for the first time: marking it connected
        // counts no rejoin until JACK's graph has the connection (followGraph()).
        static constexpr uint64_t kFirst = 4;
        // The count is the upper half, where it wraps around alone.
        static constexpr uint64_t kRejoin = uint64_t{1} << 32;

        uint64_t word = 0;

        bool connected() const { return (word & kConnected) != 0; }
        bool others() const { return (word & kOthers) != 0; }
        uint32_t rejoins() const { return static_cast<uint32_t>(word >> 32); }
        // What the process thread does with a message: see process().
        bool stale(const Stamped& message) const;
        bool plays(const Stamped& message) const;
    };

    // One sending thread's messages to one JACK port.
    struct Sender {
        RealtimeRing<Stamped> ring{kRingMessages};
        std::atomic<SenderState> state{SenderState::free};

        // JACK's process thread: the first message that `reach` does not drop unplayed, or that
        // ends something the port left going (a note, or the device's run).
        const Stamped* next(const Reach& reach, const SoundingNotes& sounding);
    };

    struct OutSlot {
        std::atomic<jack_port_t*> port{nullptr};
        // The device the port served last, whom what it left going is kept for once the client
        // is closed: the window thread's until then.
        std::string playedTo;
        std::array<Sender, kSendersPerPort> senders;
        // Written by the window thread where it connects and disconnects, by JACK's
        // notification thread, and by the process thread when the port fell behind.
        std::atomic<uint64_t> reach{0};
        static_assert(std::atomic<uint64_t>::is_always_lock_free);
        // What the port played: the process thread's while a sender is not free; the window
        // thread's before the first opens, and the requests' thread's once the client is closed.
        SoundingNotes sounding;
        // What the port ended in the cycle under way, and what it ended in cycles that JACK did
        // not deliver, to be ended again: the process thread's (see process()).
        SoundingNotes endedInCycle;
        SoundingNotes endAgain;
        // The client's cycle from which the port plays: what ends what a closed client left
        // going waits until the port's connection is in force (endLeftGoing()).
        std::atomic<uint64_t> playsFrom{0};
    };

    struct InSlot {
        std::atomic<jack_port_t*> port{nullptr};
        std::atomic<MidiInputQueue*> queue{nullptr};
    };

    JackClient(jack_client_t* client, std::shared_ptr<JackReports> reports,
               std::shared_ptr<JackServerCalls> calls)
        : client_(client), reports_(std::move(reports)), calls_(std::move(calls)) {}

    // Lost, told once.
    void giveUp();
    // A request to the server: nothing for a lost client; nothing, and the client lost, when the
    // server left it unanswered over the whole wait; nothing when the action's allowance ran
    // short first (the program's own limit: the next look or health check decides), and then
    // `undo` is given its result on the requests' thread if it is answered later. JACK's lines on
    // it are printed but the one on a server that has gone.
    template <typename R, typename Request>
    std::optional<R> request(Request request, std::function<void(R)> undo = nullptr);
    // A request whose answer nobody reads: queued, not waited for (nothing for a lost client).
    // JACK's lines on it are printed once it is over.
    template <typename Request>
    void post(Request request);
    // Until `done`, for `bound` at most, and while JACK runs the client's cycles: once a wait
    // found none run for kStall, the later ones return at once until one runs.
    template <typename Done>
    void waitForCycles(Done done, std::chrono::steady_clock::duration bound) const;
    // The window thread's: for kCloseWait at most, from its allowance.
    template <typename Done>
    void waitBriefly(Done done);

    // In JACK's graph only while a port is in use or has a connection: JACK would otherwise wake
    // an idle client, one that only reads the device lists, every period. Leaving the graph ends
    // every connection of the client's ports, so a port a patchbay connected keeps it there
    // (ClientPorts::mayLeave).
    bool activate();
    void deactivateWhenIdle();
    // The port's first sender, before it opens: takes over what a closed client left going on
    // `device` and sends what ends it.
    void endLeftGoing(OutSlot& out, Sender& sender, LeftSounding& left, const std::string& device);
    // Once JACK has closed the client: what each output port left going, for its device.
    void keepLeftGoing(LeftSounding& left);
    // A device that is listed but cannot be connected yet (its client has not activated) is
    // tried again when the graph changes.
    void failedToReach(const std::string& device);
    void awaitActivation() { awaitingGraph_.store(true, std::memory_order_release); }
    std::atomic<jack_port_t*>& portSlot(std::size_t port);
    const std::atomic<jack_port_t*>& portSlot(std::size_t port) const;
    // The port, registered with JACK on first use; nullptr when it could not be.
    jack_port_t* portOf(std::size_t port);
    // The source and destination of the port's connection to `device`, by name.
    static std::pair<std::string, std::string> endsOf(std::size_t port, const jack_port_t* own,
                                                      const std::string& device);

    // The server's graph for the ports' bookkeeping (ClientPorts), through requests.
    bool listed(std::size_t port, const std::string& device) const override;
    std::vector<std::string> connections(std::size_t port) const override;
    ConnectAnswer connect(std::size_t port, const std::string& device) override;
    bool disconnect(std::size_t port, const std::string& device) override;
    // An output port that serves a new device: its first connection is no rejoin.
    void serve(std::size_t port, const std::string& device) override;
    // An output connected to its device is marked connected (markConnected()), whoever
    // connected it.
    void reached(std::size_t port, PortGraph::Reach reach) override;

    // A port connected to its device, by the program or as JACK tells: a rejoin when it was not,
    // counted in the same change of the word, so that a cycle that finds the port connected
    // finds the rejoin counted too.
    static void markConnected(OutSlot& out);
    static void markDisconnected(OutSlot& out);
    // Brings the output's connected mark in line with JACK's graph once a change has taken
    // effect: a connection to its device counts a rejoin as markConnected() does, a
    // disconnection none. A mark made by the window thread on a state of the graph about to
    // change is set right so.
    void followGraph(std::size_t port);
    // Notes whether the output in use is connected to other ports than its device, as JACK's
    // graph has it. Off the process thread: JACK's answer allocates, and waits up to a period for
    // a change of the graph that is under way to take effect. Under the news' lock
    // (PortNews::withServed), so that a later answer is never overwritten by an earlier one.
    void noteOthers(std::size_t port);

    // JACK's notification thread (a lost server may be told on the process thread too).
    static void shutDown(jack_status_t code, const char* reason, void* arg);
    static void portRegistered(jack_port_id_t id, int registered, void* arg);
    static int graphChanged(void* arg);
    static void portsConnected(jack_port_id_t a, jack_port_id_t b, int connect, void* arg);
    // A connection of one of the client's ports ended: told to the ports' bookkeeping.
    void noteTakenOff(jack_port_t* from, jack_port_t* to);
    void tellDeviceAppeared() { reports_->tell(&MidiConnectionListener::deviceAppeared); }

    // JACK's process thread: no lock, no allocation, no wait, no lookup of a name.
    //
    // Each cycle it reads each output port's Reach once and writes the port's messages due in
    // the cycle, earliest first across its senders; it delivers each input port's messages to
    // its queue. What plays reaches every connection of the port, its device's and any a
    // patchbay made:
    // - A message sent at once (send()) always plays.
    // - A timed message that missed its time (missedItsTime(): the server stalled for longer
    //   than a 16th at its sender's tempo and two periods, or its sender did) does not play,
    //   and the port falls behind: a rejoin is counted, in the Reach the cycle goes on with, so
    //   that the sender brings the device in step (Stop, then Song Position Pointer and
    //   Continue) and, while the device is all the port reaches, what it handed over before is
    //   dropped as after a rejoin.
    // - While the port has other connections than its device, every message plays: they lose
    //   nothing while the device's connection is off. A device that comes back beside them may
    //   hear a few messages handed over before its rejoin ahead of its Stop.
    // - Otherwise (the device is the port's only connection) a timed message (sendAt) handed
    //   over before its sender took the latest rejoin is dropped as soon as it is at the front
    //   of its ring, so that the sender's bringing the device in step (Stop first) is what the
    //   device that came back hears first; and one due while the port is not marked connected to
    //   its device is dropped, as JACK may run a cycle on the graph that connects it again
    //   before the rejoin is counted, which would play what was handed over before it.
    // - But the note-off of a note the port played, and a Stop, are never dropped: late, they
    //   end the note, or the device's run, rather than leave it going.
    // One played after its frame goes at the cycle's start; it and one that missed its time are
    // counted late. A message that finds no room in JACK's buffer is dropped and counted.
    // In async mode JACK begins a cycle without waiting for one that is late (catching up after
    // its server stalled), and what that one wrote reaches no client: a cycle that began less
    // than half a period after the last one plays the note-offs and Stops the last one played
    // again, first, but for what began again since.
    static int process(jack_nframes_t frames, void* arg);
    // A retired client's cycle: its ports play nothing, not even the last cycle again.
    int silence(jack_nframes_t frames);
    JackCycle cycle(jack_nframes_t frames);
    void writeDue(OutSlot& out, void* buffer, const JackCycle& c);

    jack_client_t* client_;
    const std::shared_ptr<JackReports> reports_;
    const std::shared_ptr<JackServerCalls> calls_;
    JackCycleReader cycleReader_;  // JACK's process thread's alone
    int64_t lastStartNs_ = 0;      // of the last cycle: the process thread's
    // The window thread's alone.
    bool active_ = false;
    bool staying_ = false;
    ClientHealth health_;  // counted from the activation
    std::atomic<bool> awaitingGraph_{false};
    std::atomic<bool> lost_{false};
    std::atomic<bool> retired_{false};
    std::atomic<uint64_t> cycles_{0};
    // When the last of them began, on JACK's clock (µs); stored before the count.
    std::atomic<uint64_t> ranUs_{0};
    // JACK's process thread is in a cycle of the client: closeInput() waits for it to end. Also
    // set off when a deactivation or closing returns: JACK then has stopped the thread, wherever
    // it was.
    std::atomic<bool> inCycle_{false};
    // The count of cycles at which a wait last found JACK running none for kStall; none at first.
    mutable std::atomic<uint64_t> stalledAt_{UINT64_MAX};
    std::array<OutSlot, kOutPorts> outs_;
    std::array<InSlot, kInPorts> ins_;
    // The window thread's, but for its news, which JACK's notification thread tells.
    ClientPorts ports_{*this};
};

}  // namespace kelmora
