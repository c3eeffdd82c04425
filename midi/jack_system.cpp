#include "jack_system.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "jack_client.h"
#include "jack_lines.h"
#include "monotonic_clock.h"

namespace kelmora {

namespace {

class JackOutPort : public MidiOutPort {
public:
    JackOutPort(std::shared_ptr<JackClient> client, int slot, int sender, int64_t leadNs)
        : client_(std::move(client)),
          slot_(slot),
          sender_(sender),
          leadNs_(leadNs),
          rejoinsSeen_(client_->rejoins(slot)) {}
    ~JackOutPort() override { client_->closeSender(slot_, sender_); }
    JackOutPort(const JackOutPort&) = delete;
    JackOutPort& operator=(const JackOutPort&) = delete;

    void send(std::span<const uint8_t> bytes) override { push(bytes, monotonicNs(), std::nullopt); }
    void sendAt(std::span<const uint8_t> bytes, int64_t idealNs) override {
        sixteenth_.handed(bytes, idealNs);
        push(bytes, idealNs, rejoinsSeen_);
    }
    int64_t leadNs() const override { return leadNs_; }
    bool takeRejoined() override {
        const uint32_t rejoins = client_->rejoins(slot_);
        return std::exchange(rejoinsSeen_, rejoins) != rejoins;
    }

private:
    void push(std::span<const uint8_t> bytes, int64_t ns, std::optional<uint32_t> rejoins) {
        JackClient::Stamped message{
            ns, {}, static_cast<uint8_t>(bytes.size()), rejoins, sixteenth_.ns()};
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
    uint32_t rejoinsSeen_;      // the sending thread's
    ClockSixteenth sixteenth_;  // the sending thread's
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

JackMidiSystem::JackMidiSystem(int64_t leadNs) : leadNs_(leadNs) {
    static std::once_flag once;
    std::call_once(once, [] { jack_set_error_function(&printJackError); });
}
JackMidiSystem::~JackMidiSystem() {
    // The requests' thread is waited for briefly, then left to JACK.
    if (client_ != nullptr) JackClient::retire(std::move(client_), left_);
    calls_->finish();
}

std::shared_ptr<JackClient> JackMidiSystem::client() const {
    if (client_ != nullptr && !client_->lost()) return client_;
    if (client_ != nullptr) JackClient::retire(std::move(client_), left_);
    client_ = nullptr;
    // A server that has not answered the last request yet is not asked for another client: the
    // requests would pile up behind it.
    if (calls_->jammed()) return nullptr;
    // An opening that outlived its wait is over now (what it made closed): a refusal is news all
    // the same.
    if (const std::shared_ptr<Opening> late = std::exchange(late_, nullptr)) {
        tell(*late, late->client != nullptr);
    }
    auto opening = std::make_shared<Opening>();
    const bool answered = calls_
                              ->ask<bool>([opening] {
                                  HeldJackLines held(HeldJackLines::Whose::opening);
                                  opening->client = jack_client_open(
                                      JackClient::kName, JackNoStartServer, &opening->status);
                                  opening->lines = held.take();
                                  return true;
                              })
                              .answer.has_value();
    if (!answered) {
        late_ = opening;
        // What it makes is closed after it.
        calls_->post([opening] {
            const HeldJackLines held;
            if (opening->client != nullptr) jack_client_close(opening->client);
        });
        return nullptr;
    }
    if (opening->client != nullptr) client_ = JackClient::open(reports_, calls_, opening->client);
    tell(*opening, client_ != nullptr);
    return client_;
}

void JackMidiSystem::tell(const Opening& opening, bool opened) const {
    // While no server runs, every reading of a list, opening and wait for devices looks for one
    // (the connection watch every second): JACK's lines on its absence are no news. A server
    // that runs and refuses the client is, once, not again at each later look.
    const bool refused = !opened && (opening.status & JackServerFailed) == 0;
    const bool news = refused && !refusalTold_;
    if (opened || news) printJackLines(opening.lines);
    if (news) ++refusals_;
    refusalTold_ = refused;
}

uint32_t JackMidiSystem::refusals() const {
    return refusals_;
}

uint32_t JackMidiSystem::deferrals() const {
    return calls_->deferrals();
}

bool JackMidiSystem::devicesConnected() {
    // Nothing is open without a client; a lost client's ports reach nothing.
    return client_ == nullptr || client_->reconnect();
}

void JackMidiSystem::reconnectReturnedDevices() {
    if (client_ != nullptr) client_->reconnectReturned();
}

void JackMidiSystem::awaitDevices(bool on) {
    // The connection watch asks every second: as often, a client JACK no longer runs is lost.
    if (client_ != nullptr) client_->checkRunning();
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
    return reports_->dropped.load(std::memory_order_relaxed);
}

uint64_t JackMidiSystem::lateMessages() const {
    return reports_->late.load(std::memory_order_relaxed);
}

void JackMidiSystem::setConnectionListener(MidiConnectionListener* listener) {
    reports_->setListener(listener);
}

DeviceListing JackMidiSystem::devices(bool inputs) const {
    const std::shared_ptr<JackClient> c = client();
    DeviceListing listing = c ? c->devices(inputs) : std::nullopt;
    // JACK lists its ports in the order of their places, which a port that left gives to the
    // next to register: sorted, the same devices make the same list, and stored choices are
    // places in it.
    if (listing) sortDevices(*listing);
    return listing;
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

std::unique_ptr<MidiOutPort> JackMidiSystem::openOutPort(const std::string& device, OutRole role) {
    std::shared_ptr<JackClient> c = client();
    if (device.empty() || c == nullptr) return nullptr;
    const auto [slot, sender] = c->openSender(device, role, *left_);
    if (slot < 0) return nullptr;
    return std::make_unique<JackOutPort>(std::move(c), slot, sender, leadNs_);
}

}  // namespace kelmora
