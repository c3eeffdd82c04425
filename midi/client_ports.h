#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "midi_system.h"

// The program's own ports under a MIDI system whose ports others connect to by name (JACK's): a
// patchbay stores its routing by port name, so each port keeps one role whatever order the devices
// open in, and the program leaves the graph (which ends every connection of its ports) only when
// that ends nothing but its own.

namespace kelmora {

inline constexpr std::size_t kOutPorts = 2;
// "out 1": the Sequencer Out's notes and clock; the Sync Only device's clock too when it is the
// same device.
inline constexpr std::size_t kSequencerOutPort = 0;
// "out 2": the Sync Only device's clock when it is another device.
inline constexpr std::size_t kSyncOutPort = 1;

// The output port that carries `role` to `device`, given the device each port is connected to
// now (empty for none).
std::size_t outPortFor(OutRole role, const std::string& device,
                       const std::array<std::string, kOutPorts>& portDevices);

// Whether the client may leave the graph: nothing of the program's is open or awaited there, and
// none of its ports has a connection left, whoever made it.
bool mayLeaveGraph(bool portsInUse, bool devicesAwaited, bool anyConnection);

}  // namespace kelmora
