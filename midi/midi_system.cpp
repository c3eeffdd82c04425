#include "midi_system.h"

#include <algorithm>

namespace kelmora {

int MidiSystem::findDevice(const std::vector<std::string>& listed, const std::string& name) const {
    const auto found = std::ranges::find(listed, name);
    return found == listed.end() || name.empty() ? -1 : static_cast<int>(found - listed.begin());
}

}  // namespace kelmora
