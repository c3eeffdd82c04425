#include "loopback_system.h"

#include <algorithm>

#include "client_ports.h"
#include "input_queue.h"

namespace kelmora {

namespace {

template <typename Device>
bool inRange(const std::vector<Device>& devices, int device) {
    return device >= 0 && static_cast<std::size_t>(device) < devices.size();
}

std::size_t portNamed(const std::string& name) {
    const auto* found = std::ranges::find(LoopbackSystem::kPorts, name);
    return static_cast<std::size_t>(found - LoopbackSystem::kPorts.begin());
}

}  // namespace

class LoopbackSystem::Connection : public MidiInputConnection {
public:
    Connection(LoopbackSystem& system, int device, MidiInputQueue& queue, uint32_t generation)
        : system_(system), device_(device), queue_(queue), generation_(generation) {}
    ~Connection() override { system_.closeInput(device_, &queue_, generation_); }

private:
    LoopbackSystem& system_;
    int device_;
    MidiInputQueue& queue_;
    uint32_t generation_;
};

class LoopbackSystem::OutPort : public MidiOutPort {
public:
    OutPort(LoopbackSystem& system, std::size_t port, int device, uint32_t generation)
        : system_(system), port_(port), device_(device), generation_(generation) {}
    ~OutPort() override {
        const std::lock_guard lock(system_.mutex_);
        system_.release(port_, device_, generation_);
    }
    void send(std::span<const uint8_t> bytes) override {
        const std::lock_guard lock(system_.mutex_);
        system_.send(port_, generation_, bytes);
    }

private:
    LoopbackSystem& system_;
    std::size_t port_;
    int device_;
    uint32_t generation_;
};

template <typename Devices>
int LoopbackSystem::add(Devices& devices, std::string name) {
    const auto away =
        std::ranges::find_if(devices, [&](const auto& d) { return !d.present && d.name == name; });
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
    const auto found =
        std::ranges::find_if(devices, [&](const auto& d) { return d.present && d.name == name; });
    if (found == devices.end()) return;
    found->present = false;
    const int device = static_cast<int>(found - devices.begin());
    std::erase_if(
        links_, [&](const Link& l) { return (l.port == kInPort) == inputs && l.device == device; });
    for (std::size_t p = 0; p < ports_.size(); ++p) {
        if ((p == kInPort) == inputs && std::ranges::count(ports_[p].devices, device) > 0) {
            ports_[p].deviceLeft = true;
        }
    }
}

void LoopbackSystem::removeInputDevice(const std::string& name) {
    const std::lock_guard lock(mutex_);
    remove(inputs_, name, true);
}

void LoopbackSystem::removeOutputDevice(const std::string& name) {
    const std::lock_guard lock(mutex_);
    remove(outputs_, name, false);
}

void LoopbackSystem::renameInputDevice(int device, std::string name) {
    const std::lock_guard lock(mutex_);
    if (inRange(inputs_, device)) inputs_[static_cast<std::size_t>(device)].name = std::move(name);
}

void LoopbackSystem::renameOutputDevice(int device, std::string name) {
    const std::lock_guard lock(mutex_);
    if (inRange(outputs_, device))
        outputs_[static_cast<std::size_t>(device)].name = std::move(name);
}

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

void LoopbackSystem::setAnswering(bool answering) {
    const std::lock_guard lock(mutex_);
    if (answering_ && !answering) {
        // The server went: every connection with it, and the client's ports.
        for (Port& port : ports_) {
            staleOpen_ += static_cast<int>(port.devices.size());
            port = Port{};
        }
        links_.clear();
        inGraph_ = false;
        ++generation_;
    }
    answering_ = answering;
}

void LoopbackSystem::refuse() {
    setAnswering(false);
    const std::lock_guard lock(mutex_);
    ++refusals_;
}

uint32_t LoopbackSystem::refusals() const {
    const std::lock_guard lock(mutex_);
    return refusals_;
}

bool LoopbackSystem::connect(const std::string& port, const std::string& device) {
    const std::lock_guard lock(mutex_);
    const std::size_t p = portNamed(port);
    const int found = p < kPorts.size() ? presentDevice(p, device) : -1;
    if (!inGraph_ || found < 0) return false;
    if (!linked(p, found)) links_.push_back({p, found, false});
    return true;
}

void LoopbackSystem::disconnect(const std::string& port, const std::string& device) {
    const std::lock_guard lock(mutex_);
    const std::size_t p = portNamed(port);
    const int found = p < kPorts.size() ? presentDevice(p, device) : -1;
    std::erase_if(links_, [&](const Link& l) { return l.port == p && l.device == found; });
}

std::vector<std::string> LoopbackSystem::connections(const std::string& port) const {
    const std::lock_guard lock(mutex_);
    const std::size_t p = portNamed(port);
    std::vector<std::string> names;
    for (const Link& l : links_) {
        if (l.port != p) continue;
        const auto d = static_cast<std::size_t>(l.device);
        names.push_back(p == kInPort ? inputs_[d].name : outputs_[d].name);
    }
    sortDevices(names);
    return names;
}

bool LoopbackSystem::inGraph() const {
    const std::lock_guard lock(mutex_);
    return inGraph_;
}

template <typename Devices>
DeviceListing LoopbackSystem::listing(const Devices& devices) const {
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
    const int device = answering_ ? presentDevice(kInPort, name) : -1;
    if (device < 0) return nullptr;
    inputs_[static_cast<std::size_t>(device)].connections.push_back(&queue);
    use(kInPort, device);
    return std::make_unique<Connection>(*this, device, queue, generation_);
}

std::unique_ptr<MidiOutPort> LoopbackSystem::openOutPort(const std::string& name, OutRole role) {
    const std::lock_guard lock(mutex_);
    const int device = answering_ ? presentDevice(0, name) : -1;
    if (device < 0) return nullptr;
    const std::size_t port = outPortFor(role, name, {portDevice(0), portDevice(1)});
    use(port, device);
    return std::make_unique<OutPort>(*this, port, device, generation_);
}

bool LoopbackSystem::devicesConnected() {
    const std::lock_guard lock(mutex_);
    bool connected = answering_ && staleOpen_ == 0;
    for (std::size_t p = 0; p < ports_.size(); ++p) {
        ports_[p].deviceLeft = false;
        connectProgram(p);
        for (int device : ports_[p].devices) connected = connected && linked(p, device);
    }
    return connected;
}

void LoopbackSystem::reconnectReturnedDevices() {
    const std::lock_guard lock(mutex_);
    for (std::size_t p = 0; p < ports_.size(); ++p) {
        if (ports_[p].deviceLeft) {
            ports_[p].deviceLeft = false;
            connectProgram(p);
        }
    }
}

void LoopbackSystem::awaitDevices(bool on) {
    const std::lock_guard lock(mutex_);
    awaiting_ = on;
    if (on && answering_) {
        inGraph_ = true;
    } else {
        mayLeave();
    }
}

void LoopbackSystem::deliver(int input, std::span<const uint8_t> bytes) {
    if (!inRange(inputs_, input)) return;
    for (MidiInputQueue* queue : inputs_[static_cast<std::size_t>(input)].connections) {
        queue->receive(bytes);
    }
}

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

void LoopbackSystem::closeInput(int input, MidiInputQueue* queue, uint32_t generation) {
    const std::lock_guard lock(mutex_);
    auto& connections = inputs_[static_cast<std::size_t>(input)].connections;
    connections.erase(std::ranges::find(connections, queue));
    release(kInPort, input, generation);
}

void LoopbackSystem::release(std::size_t port, int device, uint32_t generation) {
    if (generation != generation_) {
        --staleOpen_;
        return;
    }
    std::vector<int>& devices = ports_[port].devices;
    devices.erase(std::ranges::find(devices, device));
    // The program ends the connection it made once no opening of the port needs it.
    if (std::ranges::count(devices, device) == 0) {
        std::erase_if(links_, [&](const Link& l) {
            return l.port == port && l.device == device && l.program;
        });
    }
    mayLeave();
}

void LoopbackSystem::use(std::size_t port, int device) {
    ports_[port].devices.push_back(device);
    inGraph_ = true;
    connectProgram(port);
}

// Connects the port to each device of its openings that is listed.
void LoopbackSystem::connectProgram(std::size_t port) {
    for (int device : ports_[port].devices) {
        const auto d = static_cast<std::size_t>(device);
        const bool present = port == kInPort ? inputs_[d].present : outputs_[d].present;
        if (present && !linked(port, device)) links_.push_back({port, device, true});
    }
}

// The device the port was last opened for, by name; empty while it is not in use.
std::string LoopbackSystem::portDevice(std::size_t port) const {
    const std::vector<int>& devices = ports_[port].devices;
    if (devices.empty()) return {};
    const auto d = static_cast<std::size_t>(devices.back());
    return port == kInPort ? inputs_[d].name : outputs_[d].name;
}

void LoopbackSystem::mayLeave() {
    const bool portsInUse =
        std::ranges::any_of(ports_, [](const Port& p) { return !p.devices.empty(); });
    if (!inGraph_ || !mayLeaveGraph(portsInUse, awaiting_, !links_.empty())) return;
    // As JACK's deactivation: every connection of the client's ports ends.
    inGraph_ = false;
    links_.clear();
}

int LoopbackSystem::presentDevice(std::size_t port, const std::string& name) const {
    const auto find = [&](const auto& devices) {
        const auto found = std::ranges::find_if(
            devices, [&](const auto& d) { return d.present && !name.empty() && d.name == name; });
        return found == devices.end() ? -1 : static_cast<int>(found - devices.begin());
    };
    return port == kInPort ? find(inputs_) : find(outputs_);
}

bool LoopbackSystem::linked(std::size_t port, int device) const {
    return std::ranges::any_of(links_,
                               [&](const Link& l) { return l.port == port && l.device == device; });
}

}  // namespace kelmora
