/*
 * Keeps the news under one lock. A registration clears stale news of that device. Each
 * disconnection is matched against the program's pending requests before it counts as taken off.
 * take() hands over and empties what was told.
 */
#include "port_news.h"

#include <utility>

namespace kelmora {

void PortNews::registered(const std::string& name) {
    const std::lock_guard lock(lock_);
    // A new port: what the old one of that name lost is past, the program's own ending of its
    // connections told or no longer nameable.
    std::erase_if(takenOff_, [&](const Pair& p) { return p.second == name; });
    std::erase_if(own_, [&](const auto& entry) { return entry.first.second == name; });
    registered_.insert(name);
}

void PortNews::disconnected(std::size_t port, const std::string& device) {
    const std::lock_guard lock(lock_);
    // A told disconnection the program asked for uses up one pending count; e.g. two requests on
    // one pair absorb the next two tellings.
    Pair pair{port, device};
    if (const auto mine = own_.find(pair); mine != own_.end()) {
        if (--mine->second == 0) own_.erase(mine);
        return;
    }
    takenOff_.insert(std::move(pair));
}

PortNews::Taken PortNews::take() {
    const std::lock_guard lock(lock_);
    // Both lists come out in sorted order, not the order told, because the sets already merged
    // duplicates.
    Taken taken{{registered_.begin(), registered_.end()}, {takenOff_.begin(), takenOff_.end()}};
    registered_.clear();
    takenOff_.clear();
    return taken;
}

void PortNews::disconnecting(std::size_t port, const std::string& device) {
    const std::lock_guard lock(lock_);
    ++own_[{port, device}];
}

void PortNews::notDisconnected(std::size_t port, const std::string& device) {
    const std::lock_guard lock(lock_);
    if (const auto mine = own_.find({port, device}); mine != own_.end() && --mine->second == 0)
        own_.erase(mine);
}

void PortNews::leftGraph() {
    const std::lock_guard lock(lock_);
    // Dropping the counts keeps a later disconnection, told after rejoining, from being taken for
    // the program's own.
    own_.clear();
}

void PortNews::serve(std::size_t port, std::string device) {
    const std::lock_guard lock(lock_);
    // at() throws std::out_of_range for a port number beyond the count given to the constructor.
    served_.at(port) = std::move(device);
}

std::string PortNews::served(std::size_t port) const {
    const std::lock_guard lock(lock_);
    return served_.at(port);
}

void PortNews::withServed(std::size_t port,
                          const std::function<void(const std::string&)>& use) const {
    const std::lock_guard lock(lock_);
    use(served_.at(port));
}

}  // namespace kelmora
