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
// A client in the graph that JACK has not run while the server ran its cycles, over this many
// checks in a row and this long in all, is one the server does not run: a client ahead of it in
// the graph that stalls for less (a host loading a plugin) only holds it up.
constexpr int kUnrunChecks = 3;
constexpr jack_time_t kUnrunUsecs = 3'000'000;
// Checks of the client's health (one a second) in a row that find the server began no cycle
// before the server is asked whether it is still there.
constexpr int kFrozenChecks = 2;
// Ports registered and connections taken off since the window thread last looked: far more than a
// graph's clients change between two looks.
constexpr std::size_t kToldNews = 256;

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
    calls_.allowance().spend(
        kCloseWait, [&](std::chrono::steady_clock::duration bound) { waitForCycles(done, bound); });
}

template <typename Request>
void JackClient::post(Request request) {
    if (lost()) return;
    calls_.post([request] {
        HeldJackLines held;
        request();
        printJackLines(held.take());
    });
}

template <typename R, typename Request>
std::optional<R> JackClient::request(Request request) {
    if (lost()) return std::nullopt;
    struct Answer {
        R result;
        std::vector<std::string> lines;
    };
    const std::optional<Answer> answer = calls_.ask<Answer>([request] {
        HeldJackLines held;
        R result = request();
        return Answer{result, held.take()};
    });
    if (!answer) {
        giveUp();
        return std::nullopt;
    }
    printJackLines(answer->lines);
    return answer->result;
}

std::shared_ptr<JackClient> JackClient::open(JackReports& reports, JackServerCalls& calls,
                                             jack_client_t* client) {
    auto made = std::shared_ptr<JackClient>(new JackClient(client, reports, calls));
    jack_set_process_callback(client, &JackClient::process, made.get());
    jack_on_info_shutdown(client, &JackClient::shutDown, made.get());
    jack_set_port_registration_callback(client, &JackClient::portRegistered, made.get());
    jack_set_port_connect_callback(client, &JackClient::portsConnected, made.get());
    jack_set_graph_order_callback(client, &JackClient::graphChanged, made.get());
    return made;
}

void JackClient::retire(std::shared_ptr<JackClient> client, std::shared_ptr<LeftSounding> left) {
    JackClient& c = *client;
    // The ports still open on it drop what they are given and ask JACK nothing more.
    c.lost_.store(true, std::memory_order_release);
    // Which also takes it out of the graph, before anything its process thread uses goes with
    // the last owner: here, once the request has returned.
    c.calls_.post([client = std::move(client), left = std::move(left)] {
        HeldJackLines held;
        jack_client_close(client->client_);
        printJackLines(held.take());
        client->keepLeftGoing(*left);
    });
}

void JackClient::giveUp() {
    if (!lost_.exchange(true, std::memory_order_acq_rel)) {
        reports_.tell(&MidiConnectionListener::connectionLost);
    }
}

void JackClient::checkRunning() {
    if (lost()) return;
    // JACK's frame time off the process thread runs on from the server's last cycle whether the
    // server begins another or not: the time since that cycle began tells whether it began after
    // the last check.
    const jack_time_t now = jack_get_time();
    const jack_time_t sinceCycle = jack_time_t{jack_frames_since_cycle_start(client_)} * 1'000'000 /
                                   jack_get_sample_rate(client_);
    const bool serverRan = now - sinceCycle > health_.checkedAt;
    const uint64_t cycles = cycles_.load(std::memory_order_acquire);
    if (!serverRan || !active_ || cycles != health_.cycles) {
        health_.unrunChecks = 0;
    } else {
        // It has run no cycle since the last check at least.
        if (health_.unrunChecks++ == 0) health_.unrunSince = health_.checkedAt;
        if (health_.unrunChecks >= kUnrunChecks && now - health_.unrunSince >= kUnrunUsecs) {
            giveUp();
        }
    }
    if (serverRan) {
        health_.frozenChecks = 0;
    } else if (++health_.frozenChecks >= kFrozenChecks) {
        health_.frozenChecks = 0;
        // Its answer, not its frame counter, tells whether the server is there.
        const std::string name = jack_get_client_name(client_);
        const std::optional<bool> answered = request<bool>([c = client_, name] {
            char* uuid = jack_get_uuid_for_client_name(c, name.c_str());
            jack_free(uuid);
            return uuid != nullptr;
        });
        if (answered == false) giveUp();
    }
    health_.checkedAt = now;
    health_.cycles = cycles;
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
    takeNews();
    return ports_.reconnect();
}

void JackClient::reconnectReturned() {
    if (lost()) return;
    // Set again below, or by the openings that follow, while something still waits.
    awaitingGraph_.store(false, std::memory_order_release);
    takeNews();
    // A client registers its ports before it activates, and JACK connects no port of an
    // inactive client: its activation, which reorders the graph, is told then.
    if (ports_.reconnectReturned()) awaitActivation();
}

void JackClient::takeNews() {
    std::vector<Told> news;
    {
        const std::lock_guard lock(names_);
        news.swap(news_);
    }
    // In the order JACK told it: a device that left and came back lost a connection first.
    for (const Told& told : news) {
        if (told.port) {
            ports_.connectionTakenOff(*told.port, told.name);
        } else {
            ports_.deviceRegistered(told.name);
        }
    }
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
    // A port registered before this opening is no return of its device.
    takeNews();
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
                if (first) endLeftGoing(out, sender, left);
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
        reports_.dropped.fetch_add(1, std::memory_order_relaxed);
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
    takeNews();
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
    // returns: a cycle that may have read the queue before the store is waited for, whatever the
    // action has waited already. One that begins after it reads none (both sides sequentially
    // consistent).
    ins_[slot].queue.store(nullptr, std::memory_order_seq_cst);
    const uint64_t cycle = cycles_.load(std::memory_order_seq_cst);
    const auto start = std::chrono::steady_clock::now();
    while (inCycle_.load(std::memory_order_seq_cst) &&
           cycles_.load(std::memory_order_acquire) == cycle &&
           std::chrono::steady_clock::now() - start < kCloseWait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ports_.close(kFirstInPort + static_cast<std::size_t>(slot));
    deactivateWhenIdle();
}

bool JackClient::activate() {
    if (active_ || lost()) return active_;
    // It ran no cycle before: its health counts from here.
    health_ = {.checkedAt = jack_get_time(), .cycles = cycles_.load(std::memory_order_acquire)};
    // A server that refuses it part way may never run it: a new client is made at the next look.
    if (request<int>([c = client_] { return jack_activate(c); }) != 0) {
        giveUp();
        return false;
    }
    active_ = true;
    return true;
}

void JackClient::deactivateWhenIdle() {
    if (!active_ || lost() || !ports_.mayLeave(staying_)) return;
    // Which would end every connection: there is none.
    post([c = client_] { jack_deactivate(c); });
    active_ = false;
}

void JackClient::setDevice(OutSlot& out, std::string device) {
    const std::lock_guard lock(names_);
    if (!device.empty()) out.playedTo = device;
    out.device = std::move(device);
}

void JackClient::endLeftGoing(OutSlot& out, Sender& sender, LeftSounding& left) {
    const std::optional<SoundingNotes> going = left.take(out.device);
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
        if (!sender.ring.push(message)) reports_.dropped.fetch_add(1, std::memory_order_relaxed);
    });
}

void JackClient::keepLeftGoing(LeftSounding& left) {
    // JACK runs the process callback no more: the ports' notes are this thread's.
    const std::lock_guard lock(names_);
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
        const std::optional<jack_port_t*> made =
            request<jack_port_t*>([c = client_, name = clientPortName(port), flags] {
                return jack_port_register(c, name.c_str(), JACK_DEFAULT_MIDI_TYPE, flags, 0);
            });
        slot.store(made.value_or(nullptr), std::memory_order_release);
    }
    return slot.load();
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
    const std::optional<int> answer = request<int>([c = client_, ends = endsOf(port, p, device)] {
        return jack_connect(c, ends.first.c_str(), ends.second.c_str());
    });
    // JACK answers EEXIST for a connection that is there: a patchbay that restores it by name
    // may make it just before the program does.
    if (answer == 0) return ConnectAnswer::made;
    return answer == EEXIST ? ConnectAnswer::existed : ConnectAnswer::failed;
}

void JackClient::disconnect(std::size_t port, const std::string& device) {
    const jack_port_t* p = portSlot(port).load(std::memory_order_acquire);
    if (p == nullptr) return;
    // JACK tells of the program's own disconnection too: that is no connection taken off.
    const Told ended{port, device};
    {
        const std::lock_guard lock(names_);
        ownEnds_.push_back(ended);
    }
    // Waited for, not posted: an opening that follows at once reads the graph, which must not
    // show the connection about to end.
    const std::optional<int> answer = request<int>([c = client_, ends = endsOf(port, p, device)] {
        return jack_disconnect(c, ends.first.c_str(), ends.second.c_str());
    });
    if (answer != 0) {
        const std::lock_guard lock(names_);
        if (const auto mine = std::ranges::find(ownEnds_, ended); mine != ownEnds_.end())
            ownEnds_.erase(mine);
    }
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
    }
    setDevice(out, device);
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
    noteOthers(out);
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

void JackClient::followGraph(OutSlot& out) {
    const std::lock_guard lock(names_);
    jack_port_t* port = out.port.load(std::memory_order_acquire);
    if (out.device.empty() || port == nullptr) return;
    if (connectedTo(port, out.device)) {
        markConnected(out);
        // Only the graph itself tells that the first connection has taken effect: a notification
        // may come before it, and a graph-order callback read before it marks it off again.
        out.reach.fetch_and(~Reach::kFirst, std::memory_order_release);
    } else {
        markDisconnected(out);
    }
}

void JackClient::noteOthers(OutSlot& out) {
    const std::lock_guard lock(names_);
    // A port serves its device before it is registered, for its first connection.
    const jack_port_t* port = out.port.load(std::memory_order_acquire);
    if (out.device.empty() || port == nullptr) return;
    const bool others = std::ranges::any_of(
        connectionsOf(port), [&](const std::string& name) { return name != out.device; });
    if (others) {
        out.reach.fetch_or(Reach::kOthers, std::memory_order_release);
    } else {
        out.reach.fetch_and(~Reach::kOthers, std::memory_order_release);
    }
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
    {
        const std::lock_guard lock(self->names_);
        if (self->news_.size() < kToldNews) self->news_.push_back({{}, jack_port_name(port)});
    }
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
    for (OutSlot& out : self->outs_) {
        self->followGraph(out);
        self->noteOthers(out);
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
    for (OutSlot& out : self->outs_) {
        if (out.port.load(std::memory_order_acquire) != from) continue;
        {
            const std::lock_guard lock(self->names_);
            if (!out.device.empty() && (toName == nullptr || out.device == toName)) {
                if (connect == 0) {
                    markDisconnected(out);
                } else if (toName != nullptr) {
                    markConnected(out);
                }
            }
        }
        self->noteOthers(out);
    }
}

void JackClient::noteTakenOff(jack_port_t* from, jack_port_t* to) {
    // Ours is the source of an output's connection, the destination of an input's.
    for (std::size_t port = 0; port < kClientPorts; ++port) {
        jack_port_t* own = portSlot(port).load(std::memory_order_acquire);
        jack_port_t* other = isInPort(port) ? from : to;
        if (own == nullptr || own != (isInPort(port) ? to : from) || other == nullptr) continue;
        Told ended{port, jack_port_name(other)};
        const std::lock_guard lock(names_);
        if (const auto mine = std::ranges::find(ownEnds_, ended); mine != ownEnds_.end()) {
            ownEnds_.erase(mine);
        } else if (news_.size() < kToldNews) {
            news_.push_back(std::move(ended));
        }
    }
}

int JackClient::process(jack_nframes_t frames, void* arg) {
    auto* self = static_cast<JackClient*>(arg);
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
    self->cycles_.fetch_add(1, std::memory_order_acq_rel);
    self->inCycle_.store(false, std::memory_order_release);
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
            reports_.dropped.fetch_add(1, std::memory_order_relaxed);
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
        if (frame < 0 && (plays || missed)) reports_.late.fetch_add(1, std::memory_order_relaxed);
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
