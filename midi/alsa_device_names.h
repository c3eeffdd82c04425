#pragma once

#include <string>
#include <vector>

namespace kelmora {

// RtMidi names an ALSA sequencer port "Client:Port C:P", C and P being the numbers the sequencer
// gave its client and port; a synth that restarts may come back under another client number.
// Where the device called `name` is in `listed`: its exact name, else the first listed name that
// is the same but for those numbers; -1 when none.
int findAlsaDevice(const std::vector<std::string>& listed, const std::string& name);

}  // namespace kelmora
