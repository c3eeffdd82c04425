#include "client_ports.h"

namespace kelmora {

std::size_t outPortFor(OutRole role, const std::string& device,
                       const std::array<std::string, kOutPorts>& portDevices) {
    const bool sharesSequencer = !device.empty() && portDevices[kSequencerOutPort] == device;
    return role == OutRole::sequencer || sharesSequencer ? kSequencerOutPort : kSyncOutPort;
}

bool mayLeaveGraph(bool portsInUse, bool devicesAwaited, bool anyConnection) {
    return !portsInUse && !devicesAwaited && !anyConnection;
}

}  // namespace kelmora
