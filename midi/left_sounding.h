#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "sounding_notes.h"

namespace kelmora {

// What the output ports of closed clients left going (notes sounding, a device running), by the
// device they played to, until a port of a later client opens on that device and ends it. Kept by
// the requests' thread once a client is closed, taken by the window thread.
class LeftSounding {
public:
    void keep(const std::string& device, const SoundingNotes& left);
    std::optional<SoundingNotes> take(const std::string& device);

private:
    std::mutex mutex_;
    std::map<std::string, SoundingNotes> left_;
};

}  // namespace kelmora
