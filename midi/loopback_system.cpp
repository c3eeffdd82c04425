#include "loopback_system.h"

#include <algorithm>

#include "input_queue.h"

namespace kelmora {

namespace {

template <typename Device>
bool inRange(const std::vector<Device>& devices, int device) {
    return device >= 0 && static_cast<std::size_t>(device) < devices.size();
}

}  // namespace

class LoopbackSystem::Connection : public MidiInputConnection {
public:
    Connection(LoopbackSystem& system, int device, MidiInputQueue& queue)
        : system_(system), device_(device), queue_(queue) {}
    ~Connection() override { system_.disconnect(device_, &queue_); }

private:
    LoopbackSystem& system_;
    int device_;
    MidiInputQueue& queue_;
};

class LoopbackSystem::OutPort : public MidiOutPort {
public:
    OutPort(LoopbackSystem& system, int device) : system_(system), device_(device) {}
    void send(std::span<const uint8_t> bytes) override { system_.send(device_, bytes); }

private:
    LoopbackSystem& system_;
    int device_;
};

int LoopbackSystem::addInputDevice(std::string name) {
    const std::lock_guard lock(mutex_);
    inputs_.push_back({std::move(name), {}});
    return static_cast<int>(inputs_.size()) - 1;
}

int LoopbackSystem::addOutputDevice(std::string name) {
    const std::lock_guard lock(mutex_);
    outputs_.push_back({std::move(name), {}, {}});
    return static_cast<int>(outputs_.size()) - 1;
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
    answering_ = answering;
}

template <typename Device>
DeviceListing LoopbackSystem::listing(const std::vector<Device>& devices) const {
    if (!answering_) return std::nullopt;
    std::vector<std::string> names;
    for (const Device& d : devices) names.push_back(d.name);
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
    const DeviceListing listed = listing(inputs_);
    const int device = listed ? position(*listed, name) : -1;
    if (device < 0) {
        return nullptr;
    }
    inputs_[static_cast<std::size_t>(device)].connections.push_back(&queue);
    return std::make_unique<Connection>(*this, device, queue);
}

std::unique_ptr<MidiOutPort> LoopbackSystem::openOutPort(const std::string& name,
                                                         OutRole /*role*/) {
    const std::lock_guard lock(mutex_);
    const DeviceListing listed = listing(outputs_);
    const int device = listed ? position(*listed, name) : -1;
    if (device < 0) {
        return nullptr;
    }
    return std::make_unique<OutPort>(*this, device);
}

void LoopbackSystem::deliver(int input, std::span<const uint8_t> bytes) {
    if (!inRange(inputs_, input)) {
        return;
    }
    for (MidiInputQueue* queue : inputs_[static_cast<std::size_t>(input)].connections) {
        queue->receive(bytes);
    }
}

void LoopbackSystem::send(int output, std::span<const uint8_t> bytes) {
    const std::lock_guard lock(mutex_);
    OutputDevice& device = outputs_[static_cast<std::size_t>(output)];
    device.sent.emplace_back(bytes.begin(), bytes.end());
    for (int input : device.routes) {
        deliver(input, bytes);
    }
}

void LoopbackSystem::disconnect(int input, MidiInputQueue* queue) {
    const std::lock_guard lock(mutex_);
    auto& connections = inputs_[static_cast<std::size_t>(input)].connections;
    connections.erase(std::find(connections.begin(), connections.end(), queue));
}

}  // namespace kelmora
