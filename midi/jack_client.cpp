#include "jack_client.h"

#include <jack/midiport.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <span>
#include <string_view>
#include <thread>

#include "input_queue.h"
#include "jack_lines.h"
#include "monotonic_clock.h"

namespace kelmora {

namespace {

// A closing port waits this long at most for JACK to take what it still holds, and no longer than
// kStall while JACK runs no cycle of the client.
constexpr auto kCloseWait = std::chrono::milliseconds(500);
constexpr auto kStall = std::chrono::milliseconds(200);

// The ports JACK's graph connects a port of ours to: JACK's own answer for a port of ours, the one
// it allows in its notifications, and which prints nothing for a device's port that has just gone
// (jack_port_connected_to does).
std::vector<std::string> connectionsOf(const jack_port_t* port) {
    std::vector<std::string> connected;
    if (const char** names = jack_port_get_connections(port)) {
        for (const char** name = names; *name != nullptr; ++name) connected.emplace_back(*name);
        jack_free(static_cast<void*>(names));
    }
    return connected;
}

std::span<const uint8_t> bytesOf(const JackClient::Stamped& message) {
    return {message.bytes.data(), message.size};
}

// When the server began its latest cycle, on JACK's clock: off the process thread JACK's frame
// time runs on from the server's last cycle whether the server begins another or not, so the time
// since that cycle began tells when it began.
jack_time_t latestCycleBegan(jack_client_t* client, jack_time_t now) {
    return now - jack_time_t{jack_frames_since_cycle_start(client)} * 1'000'000 /
                     jack_get_sample_rate(client);
}

bool connectedTo(const jack_port_t* port, const std::string& device) {
    const std::vector<std::string> connected = connectionsOf(port);
    return std::ranges::find(connected, device) != connected.end();
}

}  // namespace

template <typename Done>
void JackClient::waitForCycles(Done done, std::chrono::steady_clock::duration bound) const {
    uint64_t seen = cycles_.load(std::memory_order_acquire);
    if (seen == stalledAt_.load(std::memory_order_acquire)) return;
    const auto start = std::chrono::steady_clock::now();
    auto lastCycle = start;
    for (auto now = start; !done() && now - start < bound; now = std::chrono::steady_clock::now()) {
        if (now - lastCycle >= kStall) {
            stalledAt_.store(seen, std::memory_order_release);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const uint64_t cycles = cycles_.load(std::memory_order_acquire);
        if (cycles != seen) {
            seen = cycles;
            lastCycle = now;
        }
    }
}

template <typename Done>
void JackClient::waitBriefly(Done done) {
    calls_->allowance().spend(
        kCloseWait, [&](std::chrono::steady_clock::duration bound) { waitForCycles(done, bound); });
}

template <typename Request>
void JackClient::post(Request request) {
    if (lost()) return;
    calls_->post([request] {
        HeldJackLines held;
        request();
        printJackLines(held.take());
    });
}

template <typename R, typename Request>
std::optional<R> JackClient::request(Request request, std::function<void(R)> undo) {
    if (lost()) return std::nullopt;
    struct Answer {
        R result;
        std::vector<std::string> lines;
    };
    const JackServerCalls::Asked<Answer> asked = calls_->ask<Answer>(
        [request] {
            HeldJackLines held;
            R result = request();
            return Answer{result, held.take()};
        },
        [undo](Answer late) {
            HeldJackLines held;
            if (undo) undo(late.result);
            printJackLines(late.lines);
            printJackLines(held.take());
        });
    if (!asked.answer) {
        // Only a wait of the whole allowance tells of the server: an action that spent its
        // allowance skips its later requests and leaves the client to the next look.
        if (asked.unanswered) giveUp();
        return std::nullopt;
    }
    printJackLines(asked.answer->lines);
    return asked.answer->result;
}

std::shared_ptr<JackClient> JackClient::open(std::shared_ptr<JackReports> reports,
                                             std::shared_ptr<JackServerCalls> calls,
                                             jack_client_t* client) {
    auto made = std::shared_ptr<JackClient>(
        new JackClient(client, std::move(reports), std::move(calls)));
    jack_set_process_callback(client, &JackClient::process, made.get());
    jack_on_info_shutdown(client, &JackClient::shutDown, made.get());
    jack_set_port_registration_callback(client, &JackClient::portRegistered, made.get());
    jack_set_port_connect_callback(client, &JackClient::portsConnected, made.get());
    jack_set_graph_order_callback(client, &JackClient::graphChanged, made.get());
    return made;
}

void JackClient::retire(std::shared_ptr<JackClient> client, std::shared_ptr<LeftSounding> left) {
    JackClient& c = *client;
    // Its cycles from now on write nothing: the system has moved on.
    c.retired_.store(true, std::memory_order_release);
    // The ports still open on it drop what they are given and ask JACK nothing more.
    c.lost_.store(true, std::memory_order_release);
    // Which also takes it out of the graph, before anything its process thread uses goes with
    // the last owner: here, once the request has returned.
    c.calls_->post([client = std::move(client), left = std::move(left)] {
        HeldJackLines held;
        jack_client_close(client->client_);
        // JACK has stopped the process thread, in a cycle or not.
        client->inCycle_.store(false, std::memory_order_seq_cst);
        printJackLines(held.take());
        client->keepLeftGoing(*left);
    });
}

void JackClient::giveUp() {
    if (!lost_.exchange(true, std::memory_order_acq_rel)) {
        reports_->tell(&MidiConnectionListener::connectionLost);
    }
}

void JackClient::checkRunning() {
    if (lost()) return;
    const jack_time_t now = jack_get_time();
    const ClientHealth::Verdict verdict = health_.check(
        {.nowUs = now,
         .cycleBeganUs = latestCycleBegan(client_, now),
         .periodUs = jack_time_t{jack_get_buffer_size(client_)} * 1'000'000 /
                     jack_get_sample_rate(client_),
         .clientCycles = cycles_.load(std::memory_order_acquire),
         .ranUs = ranUs_.load(std::memory_order_relaxed),
         .active = active_});
    if (verdict == ClientHealth::Verdict::notRun) {
        giveUp();
    } else if (verdict == ClientHealth::Verdict::askServer) {
        // Its answer, not its frame counter, tells whether the server is there.
        const std::string name = jack_get_client_name(client_);
        const std::optional<bool> answered = request<bool>([c = client_, name] {
            char* uuid = jack_get_uuid_for_client_name(c, name.c_str());
            jack_free(uuid);
            return uuid != nullptr;
        });
        if (answered == false) giveUp();
    }
}

DeviceListing JackClient::devices(bool inputs) const {
    if (lost()) return std::nullopt;
    std::vector<std::string> names;
    const char** ports = jack_get_ports(client_, nullptr, JACK_DEFAULT_MIDI_TYPE,
                                        inputs ? JackPortIsOutput : JackPortIsInput);
    if (ports == nullptr) return names;
    const std::string own = std::string(jack_get_client_name(client_)) + ":";
    for (const char** p = ports; *p != nullptr; ++p) {
        if (!std::string_view(*p).starts_with(own)) names.emplace_back(*p);
    }
    jack_free(static_cast<void*>(ports));
    return names;
}

bool JackClient::reconnect() {
    if (lost()) return false;
    return ports_.reconnect();
}

void JackClient::reconnectReturned() {
    if (lost()) return;
    // Set again below, or by the openings that follow, while something still waits.
    awaitingGraph_.store(false, std::memory_order_release);
    // A client registers its ports before it activates, and JACK connects no port of an
    // inactive client: its activation, which reorders the graph, is told then.
    if (ports_.reconnectReturned()) awaitActivation();
}

void JackClient::stayActive(bool on) {
    staying_ = on;
    if (on) {
        activate();
    } else {
        deactivateWhenIdle();
    }
}

std::pair<int, int> JackClient::openSender(const std::string& device, OutRole role,
                                           LeftSounding& left) {
    const std::optional<std::size_t> slot =
        activate() ? ports_.openOut(role, device) : std::nullopt;
    if (slot) {
        OutSlot& out = outs_[*slot];
        const auto free = [](const Sender& s) {
            return s.state.load(std::memory_order_acquire) == SenderState::free;
        };
        const bool first = std::ranges::all_of(out.senders, free);
        for (std::size_t s = 0; s < kSendersPerPort; ++s) {
            Sender& sender = out.senders[s];
            if (free(sender)) {
                if (first) endLeftGoing(out, sender, left, device);
                sender.state.store(SenderState::open, std::memory_order_release);
                return {static_cast<int>(*slot), static_cast<int>(s)};
            }
        }
        ports_.close(*slot);
    }
    failedToReach(device);
    deactivateWhenIdle();
    return {-1, -1};
}

uint32_t JackClient::rejoins(int slot) const {
    return Reach{outs_[slot].reach.load(std::memory_order_acquire)}.rejoins();
}

void JackClient::send(int slot, int sender, const Stamped& message) {
    if (!outs_[slot].senders[sender].ring.push(message)) {
        reports_->dropped.fetch_add(1, std::memory_order_relaxed);
    }
}

void JackClient::closeSender(int slot, int sender) {
    Sender& s = outs_[slot].senders[sender];
    s.state.store(SenderState::closing, std::memory_order_release);
    waitBriefly(
        [&] { return lost() || s.state.load(std::memory_order_acquire) == SenderState::free; });
    ports_.close(static_cast<std::size_t>(slot));
    deactivateWhenIdle();
}

int JackClient::openInput(const std::string& device, MidiInputQueue& queue) {
    const std::optional<std::size_t> port = activate() ? ports_.openIn(device) : std::nullopt;
    if (!port) {
        failedToReach(device);
        deactivateWhenIdle();
        return -1;
    }
    const std::size_t slot = *port - kFirstInPort;
    ins_[slot].queue.store(&queue, std::memory_order_release);
    return static_cast<int>(slot);
}

void JackClient::closeInput(int slot) {
    // Lost or not, JACK may still run the client, and the queue's owner frees it once this
    // returns: a cycle that may have read the queue before the store is waited for, however long
    // it takes and whatever the action has waited already. The cycle runs only the program's own
    // code, which neither locks nor waits, so it ends as soon as it gets the processor, or JACK
    // stops its thread (a closing that returned says so). One that begins after the store reads
    // no queue (both sides sequentially consistent).
    ins_[slot].queue.store(nullptr, std::memory_order_seq_cst);
    const uint64_t cycle = cycles_.load(std::memory_order_seq_cst);
    while (inCycle_.load(std::memory_order_seq_cst) &&
           cycles_.load(std::memory_order_acquire) == cycle) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ports_.close(kFirstInPort + static_cast<std::size_t>(slot));
    deactivateWhenIdle();
}

bool JackClient::activate() {
    if (active_ || lost()) return active_;
    // It ran no cycle before: its health counts from here.
    health_.restart(jack_get_time(), cycles_.load(std::memory_order_acquire));
    // A server that refuses it part way may never run it: a new client is made at the next look.
    // One answered after the action's allowance ran out leaves the graph again, so that the next
    // activation starts from what this one finds.
    const std::optional<int> answer = request<int>(
        [c = client_] { return jack_activate(c); },
        [c = client_](int late) {
            if (late == 0) jack_deactivate(c);
        });
    if (answer && *answer != 0) giveUp();
    active_ = answer == 0;
    return active_;
}

void JackClient::deactivateWhenIdle() {
    if (!active_ || lost() || !ports_.mayLeave(staying_)) return;
    // Which would end every connection: there is none.
    post([c = client_] { jack_deactivate(c); });
    active_ = false;
    // JACK tells an inactive client nothing: the program's disconnections not told yet never are.
    ports_.news().leftGraph();
}

void JackClient::endLeftGoing(OutSlot& out, Sender& sender, LeftSounding& left,
                               const std::string& device) {
    const std::optional<SoundingNotes> going = left.take(device);
    if (!going) return;
    // No sender is open: JACK's process thread leaves the port's notes alone until this one
    // opens. Taken as played here, so that a loss of this client before the endings play keeps
    // them again.
    out.sounding.add(*going);
    // JACK takes the port's connection into the graph at a cycle's start, and a graph that a
    // stalled client held up when it was made may start with it late: two of the client's cycles
    // later it is in force.
    out.playsFrom.store(cycles_.load(std::memory_order_acquire) + 2, std::memory_order_release);
    going->endAll([&](std::span<const uint8_t> bytes) {
        Stamped message{monotonicNs(), {}, static_cast<uint8_t>(bytes.size()), std::nullopt};
        std::ranges::copy(bytes, message.bytes.begin());
        if (!sender.ring.push(message)) reports_->dropped.fetch_add(1, std::memory_order_relaxed);
    });
}

void JackClient::keepLeftGoing(LeftSounding& left) {
    // JACK runs the process callback no more: the ports' notes are this thread's.
    for (const OutSlot& out : outs_) {
        // What a lost cycle ended may still go on at the device.
        SoundingNotes going = out.sounding;
        going.add(out.endAgain);
        if (!out.playedTo.empty()) left.keep(out.playedTo, going);
    }
}

void JackClient::failedToReach(const std::string& device) {
    if (!lost() && jack_port_by_name(client_, device.c_str()) != nullptr) awaitActivation();
}

std::atomic<jack_port_t*>& JackClient::portSlot(std::size_t port) {
    return isInPort(port) ? ins_[port - kFirstInPort].port : outs_[port].port;
}

const std::atomic<jack_port_t*>& JackClient::portSlot(std::size_t port) const {
    return isInPort(port) ? ins_[port - kFirstInPort].port : outs_[port].port;
}

jack_port_t* JackClient::portOf(std::size_t port) {
    std::atomic<jack_port_t*>& slot = portSlot(port);
    if (slot.load() == nullptr && !lost()) {
        const unsigned long flags = isInPort(port) ? JackPortIsInput : JackPortIsOutput;
        // Stored by the request itself, so that one answered after its wait is known all the same
        // (the client outlives its requests: its closing is queued after them), and registered
        // once, however many askings queued it.
        request<bool>([c = client_, &slot, name = clientPortName(port), flags] {
            if (slot.load(std::memory_order_acquire) == nullptr) {
                slot.store(jack_port_register(c, name.c_str(), JACK_DEFAULT_MIDI_TYPE, flags, 0),
                           std::memory_order_release);
            }
            return true;
        });
    }
    return slot.load(std::memory_order_acquire);
}

bool JackClient::listed(std::size_t /*port*/, const std::string& device) const {
    return !lost() && !device.empty() && jack_port_by_name(client_, device.c_str()) != nullptr;
}

std::vector<std::string> JackClient::connections(std::size_t port) const {
    const jack_port_t* p = portSlot(port).load(std::memory_order_acquire);
    return p != nullptr && !lost() ? connectionsOf(p) : std::vector<std::string>{};
}

std::pair<std::string, std::string> JackClient::endsOf(std::size_t port, const jack_port_t* own,
                                                       const std::string& device) {
    // An output's connection runs from our port, an input's to it.
    std::string ours = jack_port_name(own);
    if (isInPort(port)) return {device, std::move(ours)};
    return {std::move(ours), device};
}

PortGraph::ConnectAnswer JackClient::connect(std::size_t port, const std::string& device) {
    jack_port_t* p = portOf(port);
    if (p == nullptr) return ConnectAnswer::failed;
    // One made after the action's allowance ran out is nobody's: ended again, as the program's
    // own ending, so that JACK's news of it is no patchbay's taking off.
    const std::pair<std::string, std::string> ends = endsOf(port, p, device);
    const std::optional<int> answer = request<int>(
        [c = client_, ends] { return jack_connect(c, ends.first.c_str(), ends.second.c_str()); },
        [c = client_, ends, port, device, news = &ports_.news()](int late) {
            if (late != 0) return;
            news->disconnecting(port, device);
            if (jack_disconnect(c, ends.first.c_str(), ends.second.c_str()) != 0)
                news->notDisconnected(port, device);
        });
    // JACK answers EEXIST for a connection that is there: a patchbay that restores it by name
    // may make it just before the program does.
    if (answer == 0) return ConnectAnswer::made;
    return answer == EEXIST ? ConnectAnswer::existed : ConnectAnswer::failed;
}

bool JackClient::disconnect(std::size_t port, const std::string& device) {
    const jack_port_t* p = portSlot(port).load(std::memory_order_acquire);
    if (p == nullptr) return false;
    // Waited for, not posted: an opening that follows at once reads the graph, which must not
    // show the connection about to end.
    const std::optional<int> answer = request<int>([c = client_, ends = endsOf(port, p, device)] {
        return jack_disconnect(c, ends.first.c_str(), ends.second.c_str());
    });
    return answer == 0;
}

void JackClient::serve(std::size_t port, const std::string& device) {
    if (isInPort(port)) return;
    OutSlot& out = outs_[port];
    // Before connecting: JACK may tell of the connection before jack_connect returns, or run the
    // graph-order callback on a state before it, and the first connection is no rejoin.
    if (device.empty()) {
        out.reach.fetch_and(~(Reach::kConnected | Reach::kFirst), std::memory_order_release);
    } else {
        out.reach.fetch_or(Reach::kFirst, std::memory_order_release);
        out.playedTo = device;
    }
}

void JackClient::reached(std::size_t port, PortGraph::Reach reach) {
    if (isInPort(port)) return;
    OutSlot& out = outs_[port];
    if (reach == PortGraph::Reach::off) {
        markDisconnected(out);
        return;
    }
    // Connected now, by the program's request (JACK may have told of it already, before
    // jack_connect returned) or as JACK has it while the port is marked otherwise (a
    // disconnection told of a port that could no longer be named counts as the device's): a
    // rejoin when it was not marked, which brings the device in step after a gap nobody knows
    // the length of.
    markConnected(out);
    // A connection in force is in the graph: the port's first one has taken effect.
    if (reach == PortGraph::Reach::inForce)
        out.reach.fetch_and(~Reach::kFirst, std::memory_order_release);
    noteOthers(port);
}

void JackClient::markConnected(OutSlot& out) {
    uint64_t word = out.reach.load(std::memory_order_relaxed);
    const auto marked = [](uint64_t w) {
        const uint64_t connected = w | Reach::kConnected;
        return (w & Reach::kFirst) != 0 ? connected : connected + Reach::kRejoin;
    };
    while (!Reach{word}.connected() &&
           !out.reach.compare_exchange_weak(word, marked(word), std::memory_order_release,
                                            std::memory_order_relaxed)) {
    }
}

void JackClient::markDisconnected(OutSlot& out) {
    out.reach.fetch_and(~Reach::kConnected, std::memory_order_release);
}

void JackClient::followGraph(std::size_t port) {
    OutSlot& out = outs_[port];
    ports_.news().withServed(port, [&](const std::string& device) {
        const jack_port_t* own = out.port.load(std::memory_order_acquire);
        if (device.empty() || own == nullptr) return;
        if (connectedTo(own, device)) {
            markConnected(out);
            // Only the graph itself tells that the first connection has taken effect: a
            // notification may come before it, and a graph-order callback read before it marks it
            // off again.
            out.reach.fetch_and(~Reach::kFirst, std::memory_order_release);
        } else {
            markDisconnected(out);
        }
    });
}

void JackClient::noteOthers(std::size_t port) {
    OutSlot& out = outs_[port];
    ports_.news().withServed(port, [&](const std::string& device) {
        // A port serves its device before it is registered, for its first connection.
        const jack_port_t* own = out.port.load(std::memory_order_acquire);
        if (device.empty() || own == nullptr) return;
        const bool others = std::ranges::any_of(
            connectionsOf(own), [&](const std::string& name) { return name != device; });
        if (others) {
            out.reach.fetch_or(Reach::kOthers, std::memory_order_release);
        } else {
            out.reach.fetch_and(~Reach::kOthers, std::memory_order_release);
        }
    });
}

void JackClient::shutDown(jack_status_t /*code*/, const char* /*reason*/, void* arg) {
    static_cast<JackClient*>(arg)->giveUp();
}

// Another client's port appeared: the window thread connects again (reconnectReturned()) a device
// in use of that name, and opens a chosen one. The program's own ports are no news.
void JackClient::portRegistered(jack_port_id_t id, int registered, void* arg) {
    auto* self = static_cast<JackClient*>(arg);
    jack_port_t* port = registered != 0 ? jack_port_by_id(self->client_, id) : nullptr;
    if (port == nullptr || jack_port_is_mine(self->client_, port) != 0) return;
    self->ports_.news().registered(jack_port_name(port));
    self->tellDeviceAppeared();
}

// JACK tells of a change of the graph as soon as it is made, and a notification of a connection
// may come before it: the ports' connections are noted again as the graph has them once the
// change is in force. The listener is told only while a device waits for its client's activation:
// otherwise a change of the graph (a patchbay's, or the program's own) asks for nothing. The
// window thread ends the wait.
int JackClient::graphChanged(void* arg) {
    auto* self = static_cast<JackClient*>(arg);
    // JACK's answers read the graph in force, and a change takes effect at the start of a cycle,
    // which JACK waits for only 1.1 periods and a busy machine may start later: a read before it
    // would mark a connected device off, silencing it. Two of the client's own cycles after the
    // news, the change is in force.
    const uint64_t told = self->cycles_.load(std::memory_order_acquire);
    self->waitForCycles(
        [&] { return self->lost() || self->cycles_.load(std::memory_order_acquire) >= told + 2; },
        kCloseWait);
    for (std::size_t port = 0; port < kOutPorts; ++port) {
        self->followGraph(port);
        self->noteOthers(port);
    }
    if (self->awaitingGraph_.load(std::memory_order_acquire)) self->tellDeviceAppeared();
    return 0;
}

// A port of ours connected to, or disconnected from, another port, by anyone. Its device's
// connection that comes back counts as a rejoin, so that the device is brought in step; any other
// is noted for the process thread.
void JackClient::portsConnected(jack_port_id_t a, jack_port_id_t b, int connect, void* arg) {
    auto* self = static_cast<JackClient*>(arg);
    jack_port_t* from = jack_port_by_id(self->client_, a);
    if (from == nullptr) return;
    // A device's port that is being unregistered may no longer be found: its loss counts.
    jack_port_t* to = jack_port_by_id(self->client_, b);
    const char* toName = to != nullptr ? jack_port_name(to) : nullptr;
    if (connect == 0) self->noteTakenOff(from, to);
    for (std::size_t port = 0; port < kOutPorts; ++port) {
        OutSlot& out = self->outs_[port];
        if (out.port.load(std::memory_order_acquire) != from) continue;
        self->ports_.news().withServed(port, [&](const std::string& device) {
            if (device.empty() || (toName != nullptr && device != toName)) return;
            if (connect == 0) {
                markDisconnected(out);
            } else if (toName != nullptr) {
                markConnected(out);
            }
        });
        self->noteOthers(port);
    }
}

void JackClient::noteTakenOff(jack_port_t* from, jack_port_t* to) {
    // Ours is the source of an output's connection, the destination of an input's.
    for (std::size_t port = 0; port < kClientPorts; ++port) {
        jack_port_t* own = portSlot(port).load(std::memory_order_acquire);
        jack_port_t* other = isInPort(port) ? from : to;
        if (own == nullptr || own != (isInPort(port) ? to : from) || other == nullptr) continue;
        ports_.news().disconnected(port, jack_port_name(other));
    }
}

int JackClient::process(jack_nframes_t frames, void* arg) {
    auto* self = static_cast<JackClient*>(arg);
    if (self->retired_.load(std::memory_order_acquire)) return self->silence(frames);
    self->inCycle_.store(true, std::memory_order_seq_cst);
    const JackCycle cycle = self->cycle(frames);
    // JACK began this cycle right after the last one, catching up after its server stalled: in
    // async mode it does not wait for a late cycle, and what the last one wrote may have reached
    // no client.
    const bool lastLost = cycle.startNs - self->lastStartNs_ < cycle.delayNs / 2;
    self->lastStartNs_ = cycle.startNs;
    for (OutSlot& out : self->outs_) {
        if (lastLost) out.endAgain.add(out.endedInCycle);
        out.endedInCycle = {};
    }
    for (OutSlot& out : self->outs_) {
        jack_port_t* port = out.port.load(std::memory_order_acquire);
        if (port == nullptr) continue;
        void* buffer = jack_port_get_buffer(port, frames);
        // Also for a port nobody sends to: JACK would otherwise play the last cycle again.
        jack_midi_clear_buffer(buffer);
        self->writeDue(out, buffer, cycle);
    }
    for (InSlot& in : self->ins_) {
        jack_port_t* port = in.port.load(std::memory_order_acquire);
        if (port == nullptr) continue;
        void* buffer = jack_port_get_buffer(port, frames);
        MidiInputQueue* queue = in.queue.load(std::memory_order_seq_cst);
        const uint32_t count = queue != nullptr ? jack_midi_get_event_count(buffer) : 0;
        for (uint32_t i = 0; i < count; ++i) {
            jack_midi_event_t event{};
            if (jack_midi_event_get(&event, buffer, i) == 0) {
                queue->receive(std::span<const uint8_t>(event.buffer, event.size));
            }
        }
    }
    self->ranUs_.store(latestCycleBegan(self->client_, jack_get_time()), std::memory_order_relaxed);
    self->cycles_.fetch_add(1, std::memory_order_acq_rel);
    self->inCycle_.store(false, std::memory_order_release);
    return 0;
}

int JackClient::silence(jack_nframes_t frames) {
    for (OutSlot& out : outs_) {
        if (jack_port_t* port = out.port.load(std::memory_order_acquire)) {
            jack_midi_clear_buffer(jack_port_get_buffer(port, frames));
        }
    }
    return 0;
}

JackCycle JackClient::cycle(jack_nframes_t frames) {
    const JackCycleReading reading = cycleReader_.read(client_);
    return placeCycle(frames, jack_get_sample_rate(client_), reading.estimate, reading.wakeUpNs);
}

bool JackClient::Reach::stale(const Stamped& message) const {
    // The sender may have taken a rejoin after the cycle read the word: older only.
    return !others() && message.rejoins.has_value() &&
           static_cast<int32_t>(rejoins() - *message.rejoins) > 0;
}

bool JackClient::Reach::plays(const Stamped& message) const {
    return !message.rejoins.has_value() || others() || connected();
}

const JackClient::Stamped* JackClient::Sender::next(const Reach& reach,
                                                    const SoundingNotes& sounding) {
    for (const Stamped* m = ring.front(); m != nullptr; m = ring.front()) {
        if (!reach.stale(*m) || sounding.ends(bytesOf(*m))) return m;
        Stamped stale;
        ring.pop(stale);
    }
    return nullptr;
}

void JackClient::writeDue(OutSlot& out, void* buffer, const JackCycle& c) {
    if (cycles_.load(std::memory_order_relaxed) < out.playsFrom.load(std::memory_order_acquire))
        return;
    const auto write = [&](jack_nframes_t frame, std::span<const uint8_t> bytes) {
        if (jack_midi_event_write(buffer, frame, bytes.data(), bytes.size()) != 0) {
            reports_->dropped.fetch_add(1, std::memory_order_relaxed);
            return false;
        }
        if (out.sounding.ends(bytes)) out.endedInCycle.owe(bytes);
        out.sounding.played(bytes);
        return true;
    };
    // What a lost cycle ended goes first, but what began again since; the port's notes are the
    // window thread's while no sender is open (endLeftGoing()).
    const bool inUse = std::ranges::any_of(out.senders, [](const Sender& s) {
        return s.state.load(std::memory_order_acquire) != SenderState::free;
    });
    if (inUse && out.endAgain.any()) {
        out.endAgain.leaveOut(out.sounding);
        out.endAgain.endAll([&](std::span<const uint8_t> bytes) {
            if (write(0, bytes)) out.endedInCycle.owe(bytes);
        });
        out.endAgain = {};
    }
    Reach reach{out.reach.load(std::memory_order_acquire)};
    bool fellBehind = false;
    jack_nframes_t last = 0;
    for (;;) {
        Sender* earliest = nullptr;
        const Stamped* head = nullptr;
        for (Sender& s : out.senders) {
            if (s.state.load(std::memory_order_acquire) == SenderState::free) continue;
            const Stamped* m = s.next(reach, out.sounding);
            if (m != nullptr && (head == nullptr || m->ns < head->ns)) {
                earliest = &s;
                head = m;
            }
        }
        if (earliest == nullptr) break;
        const int64_t frame = frameOf(head->ns, c);
        if (frame >= c.frames) break;
        const bool missed =
            head->rejoins.has_value() && missedItsTime(head->ns, head->sixteenthNs, c);
        if (missed && !fellBehind) {
            // Once a cycle, in the word the cycle goes on with: what the senders handed over
            // before is stale from here on.
            fellBehind = true;
            reach = Reach{out.reach.fetch_add(Reach::kRejoin, std::memory_order_acq_rel) +
                          Reach::kRejoin};
        }
        const std::span<const uint8_t> bytes = bytesOf(*head);
        const bool plays = (!missed && reach.plays(*head)) || out.sounding.ends(bytes);
        if (frame < 0 && (plays || missed)) reports_->late.fetch_add(1, std::memory_order_relaxed);
        if (plays) {
            // JACK takes a port's events in time order only.
            last = std::max(last, static_cast<jack_nframes_t>(std::max<int64_t>(frame, 0)));
            write(last, bytes);
        }
        Stamped done;
        earliest->ring.pop(done);
    }
    for (Sender& s : out.senders) {
        if (s.state.load(std::memory_order_acquire) == SenderState::closing &&
            s.ring.front() == nullptr) {
            s.state.store(SenderState::free, std::memory_order_release);
        }
    }
}

}  // namespace kelmora
