/*
 * Supplies MidiSystem's default lookup: a device is found only under its exact name, and sorting
 * is plain byte order.
 */
#include "midi_system.h"

#include <algorithm>

namespace kelmora {

int MidiSystem::position(const std::vector<std::string>& listed, const std::string& name) {
    const auto found = std::ranges::find(listed, name);
    // An empty name is never found, even when listed; e.g. position({"a","b"}, "b") gives 1.
    return found == listed.end() || name.empty() ? -1 : static_cast<int>(found - listed.begin());
}

void MidiSystem::sortDevices(std::vector<std::string>& names) const {
    std::ranges::sort(names);
}

int MidiSystem::findDevice(const std::vector<std::string>& listed, const std::string& name,
                           const std::vector<std::string>& /*kept*/,
                           const std::vector<std::string>& /*chosen*/) const {
    return position(listed, name);
}

std::string MidiSystem::listedName(const DeviceListing& listing, const std::string& name,
                                   const std::vector<std::string>& kept,
                                   const std::vector<std::string>& chosen) const {
    // A listing holding nothing (the system did not answer) gives the empty name, just as a miss
    // does.
    const int found = listing ? findDevice(*listing, name, kept, chosen) : -1;
    return found < 0 ? std::string{} : (*listing)[static_cast<std::size_t>(found)];
}

}  // namespace kelmora
