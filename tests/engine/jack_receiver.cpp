#include "jack_receiver.h"

#include <time.h>

namespace kelmora::test {

JackReceiver::JackReceiver(std::size_t expected) : in_(RtMidi::UNIX_JACK, "receiver") {
    arrivals_.reserve(expected);
    in_.ignoreTypes(false, false, false);  // the clock too
    in_.setCallback(&JackReceiver::receive, this);
    in_.openVirtualPort("in");
}

std::vector<JackReceiver::Arrival> JackReceiver::arrivals() const {
    const std::lock_guard lock(mutex_);
    return arrivals_;
}

std::vector<MessageBytes> JackReceiver::messages() const {
    const std::lock_guard lock(mutex_);
    std::vector<MessageBytes> out;
    for (const Arrival& a : arrivals_) out.push_back(a.bytes);
    return out;
}

void JackReceiver::receive(double /*deltaTime*/, std::vector<unsigned char>* message, void* self) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    auto& receiver = *static_cast<JackReceiver*>(self);
    const std::lock_guard lock(receiver.mutex_);
    receiver.arrivals_.push_back({static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec,
                                  MessageBytes(message->begin(), message->end())});
}

}  // namespace kelmora::test
