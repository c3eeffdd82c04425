#include "jack_client.h"

#include <jack/midiport.h>

#include <algorithm>
#include <chrono>
#include <span>
#include <string_view>
#include <thread>
#include <type_traits>

#include "input_queue.h"
#include "jack_lines.h"

namespace kelmora {

namespace {

// A closing port waits this long at most for JACK to take what it still holds, and no longer than
// kStall while JACK runs no cycle of the client.
constexpr auto kCloseWait = std::chrono::milliseconds(500);
constexpr auto kStall = std::chrono::milliseconds(200);
// A client in the graph that JACK has not run while the server ran this many periods is one the
// server does not run.
constexpr jack_nframes_t kUnrunPeriods = 4;
// Checks of the client's health (one a second) that find the server's frame counter where it was
// before the server is asked whether it is still there.
constexpr int kFrozenChecks = 2;
// Port names registered since the window thread last looked: far more than a graph's clients
// register between two looks.
constexpr std::size_t kRegisteredNames = 256;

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

void JackClient::retire(std::shared_ptr<JackClient> client) {
    JackClient& c = *client;
    // The ports still open on it drop what they are given and ask JACK nothing more.
    c.lost_.store(true, std::memory_order_release);
    // Which also takes it out of the graph, before anything its process thread uses goes with
    // the last owner: here, once the request has returned.
    c.calls_.post([client = std::move(client)] {
        HeldJackLines held;
        jack_client_close(client->client_);
        printJackLines(held.take());
    });
}

void JackClient::giveUp() {
    if (!lost_.exchange(true, std::memory_order_acq_rel)) {
        reports_.tell(&MidiConnectionListener::connectionLost);
    }
}

void JackClient::checkRunning() {
    if (lost()) return;
    const jack_nframes_t frame = jack_last_frame_time(client_);
    const uint64_t cycles = cycles_.load(std::memory_order_acquire);
    if (frame != health_.frame) {
        health_.frozenChecks = 0;
        if (!active_ || cycles != health_.cycles) {
            health_.ranAt = frame;
        } else if (frame - health_.ranAt >= kUnrunPeriods * jack_get_buffer_size(client_)) {
            giveUp();
        }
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
    health_.frame = frame;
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
    bool all = true;
    for (OutSlot& out : outs_) {
        if (!out.device.empty()) all &= reachAgain(out);
    }
    for (InSlot& in : ins_) {
        if (!in.device.empty()) all &= reachAgain(in);
    }
    return all;
}

void JackClient::reconnectReturned() {
    if (lost()) return;
    // Set again below, or by the openings that follow, while something still waits.
    awaitingGraph_.store(false, std::memory_order_release);
    std::vector<std::string> registered;
    {
        const std::lock_guard lock(names_);
        registered.swap(registered_);
    }
    const auto back = [&](const std::string& device) {
        return !device.empty() && std::ranges::find(registered, device) != registered.end();
    };
    bool waiting = false;
    for (OutSlot& out : outs_) {
        out.returned |= back(out.device);
        if (out.returned) waiting |= !reachAgain(out);
    }
    for (InSlot& in : ins_) {
        in.returned |= back(in.device);
        if (in.returned) waiting |= !reachAgain(in);
    }
    // A client registers its ports before it activates, and JACK connects no port of an
    // inactive client: its activation, which reorders the graph, is told then.
    if (waiting) awaitActivation();
}

void JackClient::stayActive(bool on) {
    staying_ = on;
    if (on) {
        activate();
    } else {
        deactivateWhenIdle();
    }
}

std::pair<int, int> JackClient::openSender(const std::string& device, OutRole role) {
    const int slot = activate() ? outSlotFor(device, role) : -1;
    if (slot < 0) {
        failedToReach(device);
        deactivateWhenIdle();
        return {-1, -1};
    }
    for (std::size_t s = 0; s < kSendersPerPort; ++s) {
        Sender& sender = outs_[slot].senders[s];
        if (sender.state.load(std::memory_order_acquire) == SenderState::free) {
            sender.state.store(SenderState::open, std::memory_order_release);
            return {slot, static_cast<int>(s)};
        }
    }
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
    OutSlot& out = outs_[slot];
    Sender& s = out.senders[sender];
    s.state.store(SenderState::closing, std::memory_order_release);
    waitBriefly(
        [&] { return lost() || s.state.load(std::memory_order_acquire) == SenderState::free; });
    if (isIdle(out)) disconnectOut(out);
    deactivateWhenIdle();
}

int JackClient::openInput(const std::string& device, MidiInputQueue& queue) {
    for (std::size_t i = 0; i < kInPorts && activate(); ++i) {
        InSlot& in = ins_[i];
        if (in.queue.load(std::memory_order_acquire) != nullptr) continue;
        jack_port_t* port = portOf(in.port, "in " + std::to_string(i + 1), JackPortIsInput);
        if (port == nullptr || connect(device.c_str(), jack_port_name(port)) != 0) {
            break;
        }
        in.device = device;
        in.returned = false;
        in.queue.store(&queue, std::memory_order_release);
        return static_cast<int>(i);
    }
    failedToReach(device);
    deactivateWhenIdle();
    return -1;
}

void JackClient::closeInput(int slot) {
    InSlot& in = ins_[slot];
    in.queue.store(nullptr, std::memory_order_release);
    const uint64_t cycle = cycles_.load(std::memory_order_acquire);
    // A cycle that began before the store has ended once two more have begun.
    waitBriefly([&] { return lost() || cycles_.load(std::memory_order_acquire) >= cycle + 2; });
    // A device that has gone took its connection with it.
    if (!lost() && listed(in.device)) {
        post([c = client_, from = in.device, to = std::string(jack_port_name(in.port.load()))] {
            jack_disconnect(c, from.c_str(), to.c_str());
        });
    }
    in.device.clear();
    in.returned = false;
    deactivateWhenIdle();
}

bool JackClient::activate() {
    if (active_ || lost()) return active_;
    health_.ranAt = jack_last_frame_time(client_);
    health_.cycles = cycles_.load(std::memory_order_acquire);
    // A server that refuses it part way may never run it: a new client is made at the next look.
    if (request<int>([c = client_] { return jack_activate(c); }) != 0) {
        giveUp();
        return false;
    }
    active_ = true;
    return true;
}

void JackClient::deactivateWhenIdle() {
    if (!active_ || lost()) return;
    const bool inUse =
        !std::ranges::all_of(outs_, [](const OutSlot& out) { return isIdle(out); }) ||
        !std::ranges::all_of(ins_, [](const InSlot& in) {
            return in.queue.load(std::memory_order_acquire) == nullptr;
        });
    if (!mayLeaveGraph(inUse, staying_, !inUse && !staying_ && anyConnection())) return;
    // Which would end every connection: there is none.
    post([c = client_] { jack_deactivate(c); });
    active_ = false;
    for (OutSlot& out : outs_) setDevice(out, {});
}

bool JackClient::anyConnection() const {
    // JACK's answer waits a period for a disconnection of ours that has not taken effect yet.
    const auto connected = [](const auto& slot) {
        jack_port_t* port = slot.port.load(std::memory_order_acquire);
        return port != nullptr && jack_port_connected(port) > 0;
    };
    return std::ranges::any_of(outs_, connected) || std::ranges::any_of(ins_, connected);
}

void JackClient::setDevice(OutSlot& out, std::string device) {
    const std::lock_guard lock(names_);
    out.device = std::move(device);
    out.returned = false;
}

bool JackClient::isIdle(const OutSlot& out) {
    return std::ranges::all_of(out.senders, [](const Sender& s) {
        return s.state.load(std::memory_order_acquire) == SenderState::free;
    });
}

void JackClient::disconnectOut(OutSlot& out) {
    if (out.device.empty()) return;
    // Only the connection the program made: the port's others stay as a patchbay left them.
    if (!lost() && listed(out.device)) {
        post([c = client_, from = std::string(jack_port_name(out.port.load())), to = out.device] {
            jack_disconnect(c, from.c_str(), to.c_str());
        });
    }
    forgetDevice(out);
}

void JackClient::forgetDevice(OutSlot& out) {
    out.reach.fetch_and(~(Reach::kConnected | Reach::kFirst), std::memory_order_release);
    setDevice(out, {});
}

template <typename Slot>
bool JackClient::reachAgain(Slot& slot) {
    constexpr bool sending = std::is_same_v<Slot, OutSlot>;
    jack_port_t* port = slot.port.load();
    // A device that is not there is not tried: no connection attempt for it. -1 is an
    // error, not a connection.
    const bool there = listed(slot.device);
    if (!there || !connectedTo(port, slot.device)) {
        // Whether JACK has told of the loss yet or not (the device's port may be gone).
        if constexpr (sending) markDisconnected(slot);
        const char* own = jack_port_name(port);
        const char* from = sending ? own : slot.device.c_str();
        const char* to = sending ? slot.device.c_str() : own;
        if (!there || connect(from, to) != 0) return false;
    }
    // Connected now, by this call (JACK may have told of it already, before jack_connect
    // returned) or as JACK has it while the port is marked otherwise (a disconnection told of a
    // port that could no longer be named counts as the device's): a rejoin when it was not
    // marked, which brings the device in step after a gap nobody knows the length of.
    if constexpr (sending) {
        markConnected(slot);
        noteOthers(slot);
    }
    slot.returned = false;
    return true;
}

void JackClient::failedToReach(const std::string& device) {
    if (!lost() && listed(device)) awaitActivation();
}

bool JackClient::listed(const std::string& device) const {
    return jack_port_by_name(client_, device.c_str()) != nullptr;
}

jack_port_t* JackClient::portOf(std::atomic<jack_port_t*>& slot, const std::string& name,
                                unsigned long flags) {
    if (slot.load() == nullptr && !lost()) {
        const std::optional<jack_port_t*> port = request<jack_port_t*>([c = client_, name, flags] {
            return jack_port_register(c, name.c_str(), JACK_DEFAULT_MIDI_TYPE, flags, 0);
        });
        slot.store(port.value_or(nullptr), std::memory_order_release);
    }
    return slot.load();
}

int JackClient::connect(const char* from, const char* to) {
    return request<int>([c = client_, from = std::string(from), to = std::string(to)] {
               return jack_connect(c, from.c_str(), to.c_str());
           })
        .value_or(-1);
}

int JackClient::outSlotFor(const std::string& device, OutRole role) {
    std::array<std::string, kOutPorts> devices;
    for (std::size_t i = 0; i < kOutPorts; ++i) devices[i] = outs_[i].device;
    const std::size_t i = outPortFor(role, device, devices);
    OutSlot& out = outs_[i];
    if (out.device == device) return static_cast<int>(i);
    // A port carries its role to one device at a time.
    if (!isIdle(out)) return -1;
    disconnectOut(out);
    jack_port_t* port = portOf(out.port, "out " + std::to_string(i + 1), JackPortIsOutput);
    if (port == nullptr) return -1;
    setDevice(out, device);
    // Before connecting: JACK may tell of the connection before jack_connect returns, or run the
    // graph-order callback on a state before it, and the first connection is no rejoin.
    out.reach.fetch_or(Reach::kFirst, std::memory_order_release);
    if (connect(jack_port_name(port), device.c_str()) != 0) {
        forgetDevice(out);
        return -1;
    }
    markConnected(out);
    noteOthers(out);
    return static_cast<int>(i);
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
    if (out.device.empty()) return;
    const bool others =
        std::ranges::any_of(connectionsOf(out.port.load(std::memory_order_acquire)),
                            [&](const std::string& name) { return name != out.device; });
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
        if (self->registered_.size() < kRegisteredNames)
            self->registered_.emplace_back(jack_port_name(port));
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

int JackClient::process(jack_nframes_t frames, void* arg) {
    auto* self = static_cast<JackClient*>(arg);
    const JackCycle cycle = self->cycle(frames);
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
        MidiInputQueue* queue = in.queue.load(std::memory_order_acquire);
        const uint32_t count = queue != nullptr ? jack_midi_get_event_count(buffer) : 0;
        for (uint32_t i = 0; i < count; ++i) {
            jack_midi_event_t event{};
            if (jack_midi_event_get(&event, buffer, i) == 0) {
                queue->receive(std::span<const uint8_t>(event.buffer, event.size));
            }
        }
    }
    self->cycles_.fetch_add(1, std::memory_order_acq_rel);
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

const JackClient::Stamped* JackClient::Sender::next(const Reach& reach) {
    for (const Stamped* m = ring.front(); m != nullptr; m = ring.front()) {
        if (!reach.stale(*m)) return m;
        Stamped stale;
        ring.pop(stale);
    }
    return nullptr;
}

void JackClient::writeDue(OutSlot& out, void* buffer, const JackCycle& c) {
    const Reach reach{out.reach.load(std::memory_order_acquire)};
    jack_nframes_t last = 0;
    for (;;) {
        Sender* earliest = nullptr;
        const Stamped* head = nullptr;
        for (Sender& s : out.senders) {
            if (s.state.load(std::memory_order_acquire) == SenderState::free) continue;
            const Stamped* m = s.next(reach);
            if (m != nullptr && (head == nullptr || m->ns < head->ns)) {
                earliest = &s;
                head = m;
            }
        }
        if (earliest == nullptr) break;
        const int64_t frame = frameOf(head->ns, c);
        if (frame >= c.frames) break;
        if (reach.plays(*head)) {
            if (frame < 0) reports_.late.fetch_add(1, std::memory_order_relaxed);
            // JACK takes a port's events in time order only.
            last = std::max(last, static_cast<jack_nframes_t>(std::max<int64_t>(frame, 0)));
            if (jack_midi_event_write(buffer, last, head->bytes.data(), head->size) != 0) {
                reports_.dropped.fetch_add(1, std::memory_order_relaxed);
            }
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
