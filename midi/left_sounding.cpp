#include "left_sounding.h"

#include <utility>

namespace kelmora {

void LeftSounding::keep(const std::string& device, const SoundingNotes& left) {
    if (!left.any()) return;
    const std::lock_guard lock(mutex_);
    // A device a closed client left going may be left going by the next one too, before it
    // played the endings.
    left_[device].add(left);
}

std::optional<SoundingNotes> LeftSounding::take(const std::string& device) {
    const std::lock_guard lock(mutex_);
    const auto found = left_.find(device);
    if (found == left_.end()) return std::nullopt;
    SoundingNotes left = found->second;
    left_.erase(found);
    return left;
}

}  // namespace kelmora
