#include "jack_system.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>

#include "input_queue.h"
#include "jack_cycle_reading.h"
#include "jack_placement.h"
#include "monotonic_clock.h"
#include "realtime_ring.h"

namespace kelmora {

namespace {

constexpr const char* kClientName = "Kelmora";
constexpr std::size_t kOutPorts = 4;        // JACK ports, one per device in use
constexpr std::size_t kSendersPerPort = 4;  // the engine's two ports and the output control
constexpr std::size_t kInPorts = 2;
// Far more than the lead and the busiest JACK period hold: a tick sends at most a few dozen
// messages.
constexpr std::size_t kRingMessages = 1024;
// A closing port waits this long at most for JACK to take what it still holds.
constexpr auto kCloseWait = std::chrono::milliseconds(500);
// Port names registered since the window thread last looked: far more than a graph's clients
// register between two looks.
constexpr std::size_t kRegisteredNames = 256;

struct Stamped {
    int64_t ns = 0;
    std::array<uint8_t, 3> bytes{};
    uint8_t size = 0;
    // For a timed message, the port's rejoins its sender had taken: handed over before the
    // latest, it is not played to the device that came back. None for one sent at once.
    std::optional<uint32_t> rejoins;
};

enum class SenderState : uint8_t { free, open, closing };

// One sending thread's messages to one JACK port.
struct Sender {
    RealtimeRing<Stamped> ring{kRingMessages};
    std::atomic<SenderState> state{SenderState::free};

    // JACK's process thread: the first message still to play now that the port's device has
    // rejoined `rejoins` times; the ones handed over before the sender took the latest go.
    const Stamped* next(uint32_t rejoins) {
        for (const Stamped* m = ring.front(); m != nullptr; m = ring.front()) {
            // The sender may have taken a rejoin after this thread read the count: older only.
            if (!m->rejoins.has_value() || static_cast<int32_t>(rejoins - *m->rejoins) <= 0) {
                return m;
            }
            Stamped stale;
            ring.pop(stale);
        }
        return nullptr;
    }
};

struct OutSlot {
    std::atomic<jack_port_t*> port{nullptr};
    // What the port is connected to: written by the window thread under the client's names lock.
    std::string device;
    bool returned = false;  // its device registered its port again, not yet connected to
    std::array<Sender, kSendersPerPort> senders;
    // Whether the port is connected to its device, and how many times it went from not
    // connected to connected since it was first connected, whoever connected it
    // (markConnected()).
    std::atomic<bool> connected{false};
    std::atomic<uint32_t> rejoins{0};
};

// A port connected to its device, by the program or as JACK tells: a rejoin when it was not.
// Marked before counted, so that a sender that takes the rejoin finds the port connected.
void markConnected(OutSlot& out) {
    if (!out.connected.exchange(true)) out.rejoins.fetch_add(1, std::memory_order_release);
}

struct InSlot {
    std::atomic<jack_port_t*> port{nullptr};
    std::atomic<MidiInputQueue*> queue{nullptr};
    std::string device;
    bool returned = false;
};

// Set while this thread looks for a server, as every reading of a list, opening and wait for
// devices does: while none runs (the connection watch looks every second), JACK's lines on its
// absence are no news.
thread_local bool lookingForServer = false;

// JACK's messages, as JACK prints them, but for those of a look for a server.
void printJackError(const char* text) {
    if (lookingForServer) return;
    std::fprintf(stderr, "%s\n", text);
    std::fflush(stderr);
}

class LookForServer {
public:
    LookForServer() { lookingForServer = true; }
    ~LookForServer() { lookingForServer = false; }
    LookForServer(const LookForServer&) = delete;
    LookForServer& operator=(const LookForServer&) = delete;
};

template <typename Done>
void waitBriefly(Done done) {
    const auto limit = std::chrono::steady_clock::now() + kCloseWait;
    while (!done() && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace

// One JACK client with a fixed set of ports, made once: JACK's process thread finds everything it
// uses in place for as long as the client is active.
class JackClient {
public:
    static std::shared_ptr<JackClient> open(JackReports& reports) {
        jack_status_t status{};
        jack_client_t* client = jack_client_open(kClientName, JackNoStartServer, &status);
        if (client == nullptr) return nullptr;
        auto made = std::shared_ptr<JackClient>(new JackClient(client, reports));
        jack_set_process_callback(client, &JackClient::process, made.get());
        jack_on_info_shutdown(client, &JackClient::shutDown, made.get());
        jack_set_port_registration_callback(client, &JackClient::portRegistered, made.get());
        jack_set_port_connect_callback(client, &JackClient::portsConnected, made.get());
        jack_set_graph_order_callback(client, &JackClient::graphChanged, made.get());
        return made;
    }

    ~JackClient() {
        if (closed_) return;
        // Before anything the process thread uses goes.
        if (active_ && !lost()) jack_deactivate(client_);
        jack_client_close(client_);
    }

    // Ends the connection to a server that has gone: JACK opens no new client while one of a
    // lost server is still open. The ports still open on this client go on dropping what they
    // are given until they close.
    void closeLost() {
        if (!lost() || closed_) return;
        jack_client_close(client_);
        closed_ = true;
    }
    JackClient(const JackClient&) = delete;
    JackClient& operator=(const JackClient&) = delete;

    bool lost() const { return lost_.load(std::memory_order_acquire); }
    std::atomic<uint64_t>& dropped() { return reports_.dropped; }

    // The MIDI ports of the other clients: `inputs` = those that send to us (our input devices).
    DeviceListing devices(bool inputs) const {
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

    // Connects again each port in use that is not connected to its device (gone and back, or
    // taken off by someone else); false when a device is still missing or the server has gone.
    bool reconnect() {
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

    // Connects again only the ports whose device registered its port again since (its client
    // came back): a connection someone removed from a device that stayed stays removed.
    void reconnectReturned() {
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

    // Keeps the client in JACK's graph, with nothing open too, so that it hears of the devices
    // that appear.
    void stayActive(bool on) {
        staying_ = on;
        if (on) {
            activate();
        } else {
            deactivateWhenIdle();
        }
    }

    // A sender on the port connected to `device`, connecting a free port first; -1s when none.
    std::pair<int, int> openSender(const std::string& device) {
        const int slot = activate() ? outSlotFor(device) : -1;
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

    const std::atomic<uint32_t>& rejoins(int slot) const { return outs_[slot].rejoins; }

    void send(int slot, int sender, const Stamped& message) {
        if (!outs_[slot].senders[sender].ring.push(message)) {
            reports_.dropped.fetch_add(1, std::memory_order_relaxed);
        }
    }

    // What the sender still holds goes out first; the last sender of a port disconnects it.
    void closeSender(int slot, int sender) {
        OutSlot& out = outs_[slot];
        Sender& s = out.senders[sender];
        s.state.store(SenderState::closing, std::memory_order_release);
        waitBriefly(
            [&] { return lost() || s.state.load(std::memory_order_acquire) == SenderState::free; });
        if (isIdle(out)) disconnectOut(out);
        deactivateWhenIdle();
    }

    int openInput(const std::string& device, MidiInputQueue& queue) {
        for (std::size_t i = 0; i < kInPorts && activate(); ++i) {
            InSlot& in = ins_[i];
            if (in.queue.load(std::memory_order_acquire) != nullptr) continue;
            jack_port_t* port = portOf(in.port, "in " + std::to_string(i + 1), JackPortIsInput);
            if (port == nullptr ||
                jack_connect(client_, device.c_str(), jack_port_name(port)) != 0) {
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

    // Returns once JACK's process thread no longer delivers to the queue.
    void closeInput(int slot) {
        InSlot& in = ins_[slot];
        in.queue.store(nullptr, std::memory_order_release);
        const uint64_t cycle = cycles_.load(std::memory_order_acquire);
        // A cycle that began before the store has ended once two more have begun.
        waitBriefly([&] { return lost() || cycles_.load(std::memory_order_acquire) >= cycle + 2; });
        // A device that has gone took its connection with it.
        if (!lost() && listed(in.device)) {
            jack_disconnect(client_, in.device.c_str(), jack_port_name(in.port.load()));
        }
        in.device.clear();
        in.returned = false;
        deactivateWhenIdle();
    }

private:
    JackClient(jack_client_t* client, JackReports& reports) : client_(client), reports_(reports) {}

    // In JACK's graph only while a port is in use: JACK would otherwise wake an idle client, one
    // that only reads the device lists, every period.
    bool activate() {
        if (!active_ && !lost() && jack_activate(client_) == 0) active_ = true;
        return active_;
    }
    void deactivateWhenIdle() {
        const bool idle =
            std::ranges::all_of(outs_, [](const OutSlot& out) { return isIdle(out); }) &&
            std::ranges::all_of(ins_, [](const InSlot& in) {
                return in.queue.load(std::memory_order_acquire) == nullptr;
            });
        if (!idle || staying_ || !active_ || lost()) return;
        // Which also ends every connection.
        jack_deactivate(client_);
        active_ = false;
        for (OutSlot& out : outs_) setDevice(out, {});
    }

    // The notification thread compares a port's connections with the device.
    void setDevice(OutSlot& out, std::string device) {
        const std::lock_guard lock(names_);
        out.device = std::move(device);
        out.returned = false;
    }

    static bool isIdle(const OutSlot& out) {
        return std::ranges::all_of(out.senders, [](const Sender& s) {
            return s.state.load(std::memory_order_acquire) == SenderState::free;
        });
    }

    void disconnectOut(OutSlot& out) {
        if (out.device.empty()) return;
        out.connected.store(false, std::memory_order_relaxed);
        if (!lost() && listed(out.device)) {
            jack_disconnect(client_, jack_port_name(out.port.load()), out.device.c_str());
        }
        setDevice(out, {});
    }

    // Connects the slot's port to its device when it is not connected.
    template <typename Slot>
    bool reachAgain(Slot& slot) {
        constexpr bool sending = std::is_same_v<Slot, OutSlot>;
        jack_port_t* port = slot.port.load();
        // A device that is not there is not tried: no connection attempt for it. -1 is an
        // error, not a connection.
        const bool there = listed(slot.device);
        if (!there || jack_port_connected_to(port, slot.device.c_str()) <= 0) {
            // Whether JACK has told of the loss yet or not (the device's port may be gone).
            if constexpr (sending) slot.connected.store(false, std::memory_order_relaxed);
            const char* own = jack_port_name(port);
            const char* from = sending ? own : slot.device.c_str();
            const char* to = sending ? slot.device.c_str() : own;
            if (!there || jack_connect(client_, from, to) != 0) return false;
            // JACK may have told of it already, before jack_connect returned.
            if constexpr (sending) markConnected(slot);
        }
        slot.returned = false;
        return true;
    }

    // A device that is listed but cannot be connected yet (its client has not activated) is
    // tried again when the graph changes.
    void failedToReach(const std::string& device) {
        if (!lost() && listed(device)) awaitActivation();
    }
    bool listed(const std::string& device) const {
        return jack_port_by_name(client_, device.c_str()) != nullptr;
    }
    void awaitActivation() { awaitingGraph_.store(true, std::memory_order_release); }

    jack_port_t* portOf(std::atomic<jack_port_t*>& slot, const std::string& name,
                        unsigned long flags) {
        if (slot.load() == nullptr && !lost()) {
            slot.store(jack_port_register(client_, name.c_str(), JACK_DEFAULT_MIDI_TYPE, flags, 0),
                       std::memory_order_release);
        }
        return slot.load();
    }

    int outSlotFor(const std::string& device) {
        for (std::size_t i = 0; i < kOutPorts; ++i) {
            if (outs_[i].device == device) return static_cast<int>(i);
        }
        for (std::size_t i = 0; i < kOutPorts; ++i) {
            OutSlot& out = outs_[i];
            if (!isIdle(out)) continue;
            disconnectOut(out);
            jack_port_t* port = portOf(out.port, "out " + std::to_string(i + 1), JackPortIsOutput);
            if (port == nullptr) return -1;
            setDevice(out, device);
            // Before connecting: JACK may tell of the connection before jack_connect returns, and
            // the first connection is no rejoin.
            out.connected.store(true, std::memory_order_relaxed);
            if (jack_connect(client_, jack_port_name(port), device.c_str()) != 0) {
                out.connected.store(false, std::memory_order_relaxed);
                setDevice(out, {});
                return -1;
            }
            return static_cast<int>(i);
        }
        return -1;
    }

    // JACK's process thread: no lock, no allocation, no wait.
    static int process(jack_nframes_t frames, void* arg) {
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

    static void shutDown(jack_status_t /*code*/, const char* /*reason*/, void* arg) {
        auto* self = static_cast<JackClient*>(arg);
        self->lost_.store(true, std::memory_order_release);
        self->reports_.tell(&MidiConnectionListener::connectionLost);
    }

    // JACK's notification thread. Another client's port appeared: the window thread connects
    // again (reconnectReturned()) a device in use of that name, and opens a chosen one. The
    // program's own ports are no news.
    static void portRegistered(jack_port_id_t id, int registered, void* arg) {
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
    // Only while a device waits for its client's activation: otherwise a change of the graph (a
    // patchbay's, or the program's own) asks for nothing. The window thread ends the wait.
    static int graphChanged(void* arg) {
        auto* self = static_cast<JackClient*>(arg);
        if (self->awaitingGraph_.load(std::memory_order_acquire)) self->tellDeviceAppeared();
        return 0;
    }
    // A port of ours connected to, or disconnected from, its device, by anyone: a connection
    // that comes back counts as a rejoin, so that the device is brought in step.
    static void portsConnected(jack_port_id_t a, jack_port_id_t b, int connect, void* arg) {
        auto* self = static_cast<JackClient*>(arg);
        jack_port_t* from = jack_port_by_id(self->client_, a);
        if (from == nullptr) return;
        // A device's port that is being unregistered may no longer be found: its loss counts.
        jack_port_t* to = jack_port_by_id(self->client_, b);
        const char* toName = to != nullptr ? jack_port_name(to) : nullptr;
        const std::lock_guard lock(self->names_);
        for (OutSlot& out : self->outs_) {
            if (out.device.empty() || out.port.load(std::memory_order_acquire) != from) continue;
            if (toName != nullptr && out.device != toName) continue;
            if (connect == 0) {
                out.connected.store(false, std::memory_order_relaxed);
            } else if (toName != nullptr) {
                markConnected(out);
            }
        }
    }
    void tellDeviceAppeared() { reports_.tell(&MidiConnectionListener::deviceAppeared); }

    JackCycle cycle(jack_nframes_t frames) {
        const JackCycleReading reading = cycleReader_.read(client_);
        return placeCycle(frames, jack_get_sample_rate(client_), reading.estimate,
                          reading.wakeUpNs);
    }

    // A timed message plays only while the port is marked connected to its device: JACK may run
    // a cycle on the graph that connects it again before the rejoin is counted, which would
    // play what was handed over before it.
    static bool reachesDevice(const OutSlot& out, const Stamped& message) {
        return !message.rejoins.has_value() || out.connected.load(std::memory_order_acquire);
    }

    // Every waiting message due in this cycle, earliest first across the senders.
    void writeDue(OutSlot& out, void* buffer, const JackCycle& c) {
        const uint32_t rejoins = out.rejoins.load(std::memory_order_relaxed);
        jack_nframes_t last = 0;
        for (;;) {
            Sender* earliest = nullptr;
            const Stamped* head = nullptr;
            for (Sender& s : out.senders) {
                if (s.state.load(std::memory_order_acquire) == SenderState::free) continue;
                const Stamped* m = s.next(rejoins);
                if (m != nullptr && (head == nullptr || m->ns < head->ns)) {
                    earliest = &s;
                    head = m;
                }
            }
            if (earliest == nullptr) break;
            const int64_t frame = frameOf(head->ns, c);
            if (frame >= c.frames) break;
            if (reachesDevice(out, *head)) {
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

    jack_client_t* client_;
    JackReports& reports_;
    JackCycleReader cycleReader_;  // JACK's process thread's alone
    // The window thread's alone.
    bool active_ = false;
    bool staying_ = false;
    bool closed_ = false;
    // Guards the output slots' devices for the notification thread, and the port names it
    // gathers for the window thread.
    std::mutex names_;
    std::vector<std::string> registered_;
    std::atomic<bool> awaitingGraph_{false};
    std::atomic<bool> lost_{false};
    std::atomic<uint64_t> cycles_{0};
    std::array<OutSlot, kOutPorts> outs_;
    std::array<InSlot, kInPorts> ins_;
};

namespace {

class JackOutPort : public MidiOutPort {
public:
    JackOutPort(std::shared_ptr<JackClient> client, int slot, int sender, int64_t leadNs)
        : client_(std::move(client)),
          slot_(slot),
          sender_(sender),
          leadNs_(leadNs),
          rejoinsSeen_(client_->rejoins(slot).load(std::memory_order_relaxed)) {}
    ~JackOutPort() override { client_->closeSender(slot_, sender_); }
    JackOutPort(const JackOutPort&) = delete;
    JackOutPort& operator=(const JackOutPort&) = delete;

    void send(std::span<const uint8_t> bytes) override { push(bytes, monotonicNs(), std::nullopt); }
    void sendAt(std::span<const uint8_t> bytes, int64_t idealNs) override {
        push(bytes, idealNs, rejoinsSeen_);
    }
    int64_t leadNs() const override { return leadNs_; }
    bool takeRejoined() override {
        const uint32_t rejoins = client_->rejoins(slot_).load(std::memory_order_acquire);
        return std::exchange(rejoinsSeen_, rejoins) != rejoins;
    }

private:
    void push(std::span<const uint8_t> bytes, int64_t ns, std::optional<uint32_t> rejoins) {
        Stamped message{ns, {}, static_cast<uint8_t>(bytes.size()), rejoins};
        if (bytes.empty() || bytes.size() > message.bytes.size()) {
            client_->dropped().fetch_add(1, std::memory_order_relaxed);
            return;
        }
        std::ranges::copy(bytes, message.bytes.begin());
        client_->send(slot_, sender_, message);
    }

    std::shared_ptr<JackClient> client_;
    int slot_;
    int sender_;
    int64_t leadNs_;
    uint32_t rejoinsSeen_;  // the sending thread's
};

class JackInputConnection : public MidiInputConnection {
public:
    JackInputConnection(std::shared_ptr<JackClient> client, int slot)
        : client_(std::move(client)), slot_(slot) {}
    ~JackInputConnection() override { client_->closeInput(slot_); }
    JackInputConnection(const JackInputConnection&) = delete;
    JackInputConnection& operator=(const JackInputConnection&) = delete;

private:
    std::shared_ptr<JackClient> client_;
    int slot_;
};

}  // namespace

void JackReports::setListener(MidiConnectionListener* listener) {
    listener_.store(listener);
    // A teller that counted itself after this store finds the new listener. The old one's
    // telling only writes a wake-up: a brief wait.
    while (telling_.load() != 0) std::this_thread::yield();
}

void JackReports::tell(void (MidiConnectionListener::*news)()) {
    telling_.fetch_add(1);
    if (MidiConnectionListener* listener = listener_.load()) (listener->*news)();
    telling_.fetch_sub(1);
}

JackMidiSystem::JackMidiSystem(int64_t leadNs) : leadNs_(leadNs) {
    static std::once_flag once;
    std::call_once(once, [] { jack_set_error_function(&printJackError); });
}
JackMidiSystem::~JackMidiSystem() = default;

std::shared_ptr<JackClient> JackMidiSystem::client() const {
    const LookForServer quiet;
    if (client_ != nullptr && client_->lost()) {
        client_->closeLost();
        client_ = nullptr;
    }
    if (client_ == nullptr) client_ = JackClient::open(reports_);
    return client_;
}

bool JackMidiSystem::devicesConnected() {
    // Nothing is open without a client; a lost client's ports reach nothing.
    return client_ == nullptr || client_->reconnect();
}

void JackMidiSystem::reconnectReturnedDevices() {
    if (client_ != nullptr) client_->reconnectReturned();
}

void JackMidiSystem::awaitDevices(bool on) {
    if (!on) {
        if (client_ != nullptr) client_->stayActive(false);
        return;
    }
    const std::shared_ptr<JackClient> c = client();
    if (c != nullptr) c->stayActive(true);
}

bool JackMidiSystem::connected() {
    return client() != nullptr;
}

uint64_t JackMidiSystem::droppedMessages() const {
    return reports_.dropped.load(std::memory_order_relaxed);
}

uint64_t JackMidiSystem::lateMessages() const {
    return reports_.late.load(std::memory_order_relaxed);
}

void JackMidiSystem::setConnectionListener(MidiConnectionListener* listener) {
    reports_.setListener(listener);
}

DeviceListing JackMidiSystem::devices(bool inputs) const {
    const std::shared_ptr<JackClient> c = client();
    return c ? c->devices(inputs) : std::nullopt;
}

DeviceListing JackMidiSystem::inputDevices() const {
    return devices(true);
}

DeviceListing JackMidiSystem::outputDevices() const {
    return devices(false);
}

std::unique_ptr<MidiInputConnection> JackMidiSystem::openInput(const std::string& device,
                                                               MidiInputQueue& queue) {
    std::shared_ptr<JackClient> c = client();
    if (device.empty() || c == nullptr) return nullptr;
    const int slot = c->openInput(device, queue);
    if (slot < 0) return nullptr;
    return std::make_unique<JackInputConnection>(std::move(c), slot);
}

std::unique_ptr<MidiOutPort> JackMidiSystem::openOutPort(const std::string& device) {
    std::shared_ptr<JackClient> c = client();
    if (device.empty() || c == nullptr) return nullptr;
    const auto [slot, sender] = c->openSender(device);
    if (slot < 0) return nullptr;
    return std::make_unique<JackOutPort>(std::move(c), slot, sender, leadNs_);
}

}  // namespace kelmora
