/*
 * Models a MIDI server in memory behind the same interface as the JACK system: output and input
 * devices are kept by name with a present flag, and links of (client port, device index) form the
 * graph. ClientPorts (ports_) decides which port each opening takes and when the client may leave
 * the graph, reading and changing the links through Graph. A message sent on an OutPort is
 * recorded on each linked output device, then passed along that device's routes to input devices
 * and on to the queues of input ports linked to them. setAnswering(false) models the server going:
 * generation_ moves on, so ports opened earlier send nothing and only count down staleOpen_ when
 * released. Every public method takes mutex_; the private helpers expect it held.
 */
#include "loopback_system.h"

#include <algorithm>
#include <utility>

#include "client_ports.h"
#include "input_queue.h"

namespace kelmora {

namespace {

// Rejects negative indices and those at or past the end, so -1 and devices.size() both fail.
template <typename Device>
bool inRange(const std::vector<Device>& devices, int device) {
    return device >= 0 && static_cast<std::size_t>(device) < devices.size();
}

// Returns kPorts.size() for a name not in kPorts, which callers must check before using the index.
std::size_t portNamed(const std::string& name) {
    const auto* found = std::ranges::find(LoopbackSystem::kPorts, name);
    return static_cast<std::size_t>(found - LoopbackSystem::kPorts.begin());
}

}  // namespace

// Keeps the generation it was opened in, so that its release after the server went touches only
// staleOpen_.
class LoopbackSystem::Connection : public MidiInputConnection {
public:
    Connection(LoopbackSystem& system, std::size_t port, uint32_t generation)
        : system_(system), port_(port), generation_(generation) {}
    // Locks because release() changes state that the other methods read.
    ~Connection() override {
        const std::lock_guard lock(system_.mutex_);
        system_.release(port_, generation_);
    }

private:
    LoopbackSystem& system_;
    std::size_t port_;
    uint32_t generation_;
};

class LoopbackSystem::OutPort : public MidiOutPort {
public:
    OutPort(LoopbackSystem& system, std::size_t port, uint32_t generation)
        : system_(system), port_(port), generation_(generation) {}
    ~OutPort() override {
        const std::lock_guard lock(system_.mutex_);
        system_.release(port_, generation_);
    }
    // The lock orders sends with openings, releases and graph changes; a port from an earlier
    // generation sends nothing.
    void send(std::span<const uint8_t> bytes) override {
        const std::lock_guard lock(system_.mutex_);
        system_.send(port_, generation_, bytes);
    }

private:
    LoopbackSystem& system_;
    std::size_t port_;
    uint32_t generation_;
};

bool LoopbackSystem::Graph::listed(std::size_t port, const std::string& device) const {
    return system_.presentDevice(port, device) >= 0;
}

std::vector<std::string> LoopbackSystem::Graph::connections(std::size_t port) const {
    std::vector<std::string> names;
    for (const Link& l : system_.links_) {
        if (l.port == port) names.push_back(system_.deviceName(port, l.device));
    }
    return names;
}

// Fails while the client is out of the graph or the device is absent; a link already present
// answers existed and is not added twice.
PortGraph::ConnectAnswer LoopbackSystem::Graph::connect(std::size_t port,
                                                        const std::string& device) {
    const int found = system_.presentDevice(port, device);
    if (found < 0 || !system_.inGraph_) return ConnectAnswer::failed;
    if (system_.linked(port, found)) return ConnectAnswer::existed;
    system_.links_.push_back({port, found});
    return ConnectAnswer::made;
}

bool LoopbackSystem::Graph::disconnect(std::size_t port, const std::string& device) {
    const int found = system_.presentDevice(port, device);
    // An absent device gives -1, which no link holds, so the answer is false.
    return system_.unlink([&](const Link& l) { return l.port == port && l.device == found; }) > 0;
}

// An absent device of the same name gets its old index back, keeping its routes and sent history:
// add "A" gives 0, remove "A", add "A" gives 0 again. Only absent entries are reused, so adding a
// name that is present appends a second entry.
template <typename Devices>
int LoopbackSystem::add(Devices& devices, std::string name) {
    const auto away =
        std::ranges::find_if(devices, [&](const auto& d) { return !d.present && d.name == name; });
    // As JACK tells a client of another client's port.
    ports_->news().registered(name);
    if (away != devices.end()) {
        away->present = true;
        return static_cast<int>(away - devices.begin());
    }
    devices.emplace_back();
    devices.back().name = std::move(name);
    return static_cast<int>(devices.size()) - 1;
}

int LoopbackSystem::addInputDevice(std::string name) {
    const std::lock_guard lock(mutex_);
    return add(inputs_, std::move(name));
}

int LoopbackSystem::addOutputDevice(std::string name) {
    const std::lock_guard lock(mutex_);
    return add(outputs_, std::move(name));
}

template <typename Devices>
void LoopbackSystem::remove(Devices& devices, const std::string& name, bool inputs) {
    // Only the first present device of that name goes; its routes and sent history stay for a
    // later add.
    const auto found =
        std::ranges::find_if(devices, [&](const auto& d) { return d.present && d.name == name; });
    if (found == devices.end()) return;
    found->present = false;
    const int device = static_cast<int>(found - devices.begin());
    unlink([&](const Link& l) { return isInPort(l.port) == inputs && l.device == device; });
}

void LoopbackSystem::removeInputDevice(const std::string& name) {
    const std::lock_guard lock(mutex_);
    remove(inputs_, name, true);
}

void LoopbackSystem::removeOutputDevice(const std::string& name) {
    const std::lock_guard lock(mutex_);
    remove(outputs_, name, false);
}

template <typename Devices>
void LoopbackSystem::rename(Devices& devices, int device, std::string name, bool inputs) {
    // Any device in range is renamed, present or not, and the links to its index end.
    if (!inRange(devices, device)) return;
    // Its old port went, with its connections, and the new one registers.
    unlink([&](const Link& l) { return isInPort(l.port) == inputs && l.device == device; });
    ports_->news().registered(name);
    devices[static_cast<std::size_t>(device)].name = std::move(name);
}

void LoopbackSystem::renameInputDevice(int device, std::string name) {
    const std::lock_guard lock(mutex_);
    rename(inputs_, device, std::move(name), true);
}

void LoopbackSystem::renameOutputDevice(int device, std::string name) {
    const std::lock_guard lock(mutex_);
    rename(outputs_, device, std::move(name), false);
}

// A route given twice is stored twice, and its messages are then delivered twice.
void LoopbackSystem::route(int output, int input) {
    const std::lock_guard lock(mutex_);
    if (inRange(outputs_, output) && inRange(inputs_, input)) {
        outputs_[static_cast<std::size_t>(output)].routes.push_back(input);
    }
}

void LoopbackSystem::inject(int input, const std::vector<uint8_t>& bytes) {
    const std::lock_guard lock(mutex_);
    deliver(input, bytes);
}

std::vector<std::vector<uint8_t>> LoopbackSystem::sent(int output) const {
    const std::lock_guard lock(mutex_);
    return inRange(outputs_, output) ? outputs_[static_cast<std::size_t>(output)].sent
                                     : std::vector<std::vector<uint8_t>>{};
}

// Only the change from answering to not answering resets anything: open ports become stale, input
// queues are dropped, links end without news, and ports_ starts afresh. Answering again restores
// none of it.
void LoopbackSystem::setAnswering(bool answering) {
    const std::lock_guard lock(mutex_);
    if (answering_ && !answering) {
        // The server went: every connection with it, and the client's ports.
        staleOpen_ += std::exchange(open_, 0);
        queues_ = {};
        links_.clear();
        inGraph_ = false;
        ++generation_;
        ports_ = std::make_unique<ClientPorts>(graph_);
    }
    answering_ = answering;
}

// setAnswering() locks mutex_ itself, so it runs before this lock is taken.
void LoopbackSystem::refuse() {
    setAnswering(false);
    const std::lock_guard lock(mutex_);
    ++refusals_;
}

uint32_t LoopbackSystem::refusals() const {
    const std::lock_guard lock(mutex_);
    return refusals_;
}

// The next `openings` openings fail and are counted as deferrals.
void LoopbackSystem::putOff(int openings) {
    const std::lock_guard lock(mutex_);
    putOff_ = openings;
}

uint32_t LoopbackSystem::deferrals() const {
    const std::lock_guard lock(mutex_);
    return deferrals_;
}

bool LoopbackSystem::puttingOff() {
    if (putOff_ == 0) return false;
    --putOff_;
    ++deferrals_;
    return true;
}

// Links a port by its name, whoever asks; true also when the link existed, false when the client
// is out of the graph or the port or device is unknown.
bool LoopbackSystem::connect(const std::string& port, const std::string& device) {
    const std::lock_guard lock(mutex_);
    const std::size_t p = portNamed(port);
    const int found = p < kPorts.size() ? presentDevice(p, device) : -1;
    if (!inGraph_ || found < 0) return false;
    if (!linked(p, found)) links_.push_back({p, found});
    return true;
}

void LoopbackSystem::disconnect(const std::string& port, const std::string& device) {
    const std::lock_guard lock(mutex_);
    const std::size_t p = portNamed(port);
    if (p >= kPorts.size()) return;
    const int found = presentDevice(p, device);
    unlink([&](const Link& l) { return l.port == p && l.device == found; });
}

std::vector<std::string> LoopbackSystem::connections(const std::string& port) const {
    const std::lock_guard lock(mutex_);
    const std::size_t p = portNamed(port);
    std::vector<std::string> names;
    for (const Link& l : links_) {
        if (l.port == p) names.push_back(deviceName(p, l.device));
    }
    // Sorted like the device lists; an unknown port name gives an empty list.
    sortDevices(names);
    return names;
}

bool LoopbackSystem::inGraph() const {
    const std::lock_guard lock(mutex_);
    return inGraph_;
}

template <typename Devices>
DeviceListing LoopbackSystem::listing(const Devices& devices) const {
    // Not answering gives no list at all rather than an empty one.
    if (!answering_) return std::nullopt;
    std::vector<std::string> names;
    for (const auto& d : devices) {
        if (d.present) names.push_back(d.name);
    }
    // Listed as the real systems list, whatever order the devices came in.
    sortDevices(names);
    return names;
}

DeviceListing LoopbackSystem::inputDevices() const {
    const std::lock_guard lock(mutex_);
    return listing(inputs_);
}

DeviceListing LoopbackSystem::outputDevices() const {
    const std::lock_guard lock(mutex_);
    return listing(outputs_);
}

std::unique_ptr<MidiInputConnection> LoopbackSystem::openInput(const std::string& name,
                                                               MidiInputQueue& queue) {
    const std::lock_guard lock(mutex_);
    if (!answering_ || puttingOff()) return nullptr;
    // The client enters the graph before ports_ chooses a port; when none is given, mayLeave() may
    // take it out again.
    inGraph_ = true;
    const std::optional<std::size_t> port = ports_->openIn(name);
    if (!port) {
        mayLeave();
        return nullptr;
    }
    // Input ports follow kFirstInPort in the numbering, so their queues are stored from index 0.
    queues_[*port - kFirstInPort] = &queue;
    ++open_;
    return std::make_unique<Connection>(*this, *port, generation_);
}

std::unique_ptr<MidiOutPort> LoopbackSystem::openOutPort(const std::string& name, OutRole role) {
    const std::lock_guard lock(mutex_);
    if (!answering_ || puttingOff()) return nullptr;
    inGraph_ = true;
    const std::optional<std::size_t> port = ports_->openOut(role, name);
    if (!port) {
        mayLeave();
        return nullptr;
    }
    ++open_;
    return std::make_unique<OutPort>(*this, *port, generation_);
}

bool LoopbackSystem::devicesConnected() {
    const std::lock_guard lock(mutex_);
    // False while any port opened before the server went is still held.
    return answering_ && staleOpen_ == 0 && ports_->reconnect();
}

void LoopbackSystem::reconnectReturnedDevices() {
    const std::lock_guard lock(mutex_);
    if (answering_) ports_->reconnectReturned();
}

// Turning the wait off, or asking while not answering, lets the client leave the graph when ports_
// allows.
void LoopbackSystem::awaitDevices(bool on) {
    const std::lock_guard lock(mutex_);
    awaiting_ = on;
    if (on && answering_) {
        inGraph_ = true;
    } else {
        mayLeave();
    }
}

// Only input ports linked to that device receive, and only while an opening holds their queue.
void LoopbackSystem::deliver(int input, std::span<const uint8_t> bytes) {
    for (const Link& l : links_) {
        if (!isInPort(l.port) || l.device != input) continue;
        if (MidiInputQueue* queue = queues_[l.port - kFirstInPort]) queue->receive(bytes);
    }
}

// The output index comes from a link, made only to a present device; routes then loop the message
// back to inputs.
void LoopbackSystem::reach(int output, std::span<const uint8_t> bytes) {
    OutputDevice& device = outputs_[static_cast<std::size_t>(output)];
    device.sent.emplace_back(bytes.begin(), bytes.end());
    for (int input : device.routes) deliver(input, bytes);
}

void LoopbackSystem::send(std::size_t port, uint32_t generation, std::span<const uint8_t> bytes) {
    if (generation != generation_) return;
    for (const Link& l : links_) {
        if (l.port == port) reach(l.device, bytes);
    }
}

// A stale port is unknown to the current ports_, so it only counts down staleOpen_.
void LoopbackSystem::release(std::size_t port, uint32_t generation) {
    if (generation != generation_) {
        --staleOpen_;
        return;
    }
    --open_;
    // An input port has one opening at a time, and its queue goes with it.
    if (isInPort(port)) queues_[port - kFirstInPort] = nullptr;
    ports_->close(port);
    mayLeave();
}

template <typename Ends>
std::size_t LoopbackSystem::unlink(Ends ends) {
    // As JACK tells the client, whoever ended them; the bookkeeping hears it at its next decision.
    for (const Link& l : links_) {
        if (ends(l)) ports_->news().disconnected(l.port, deviceName(l.port, l.device));
    }
    return std::erase_if(links_, ends);
}

void LoopbackSystem::mayLeave() {
    // ports_ decides from awaiting_ whether the client may leave; leaving clears the links without
    // telling ports_ of each.
    if (!inGraph_ || !ports_->mayLeave(awaiting_)) return;
    // As JACK's deactivation: every connection of the client's ports ends.
    inGraph_ = false;
    links_.clear();
}

// An empty name never matches; the port's kind picks the list, inputs for input ports and outputs
// otherwise.
int LoopbackSystem::presentDevice(std::size_t port, const std::string& name) const {
    const auto find = [&](const auto& devices) {
        const auto found = std::ranges::find_if(
            devices, [&](const auto& d) { return d.present && !name.empty() && d.name == name; });
        return found == devices.end() ? -1 : static_cast<int>(found - devices.begin());
    };
    return isInPort(port) ? find(inputs_) : find(outputs_);
}

bool LoopbackSystem::linked(std::size_t port, int device) const {
    return std::ranges::any_of(links_,
                               [&](const Link& l) { return l.port == port && l.device == device; });
}

// The index must be in range for the list the port's kind picks.
const std::string& LoopbackSystem::deviceName(std::size_t port, int device) const {
    const auto d = static_cast<std::size_t>(device);
    return isInPort(port) ? inputs_[d].name : outputs_[d].name;
}

}  // namespace kelmora
