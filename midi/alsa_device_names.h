#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kelmora {

// RtMidi names an ALSA sequencer port "Client:Port C:P", C and P being the numbers the sequencer
// gave its client and port; a synth that restarts may come back under another client number.
// Where the device called `name`, a device of the run's list `kept`, is in `listed`: its exact
// name, else a port of the same name but for those numbers that no device of `kept` is called
// exactly. Two units of one model are never found as one: the `chosen` devices of that name (the
// run's choices among `kept`) that are not listed exactly take, in kept order, those ports in
// listed order, one each (a name not in `kept` comes first); a unit nobody chose takes none, so
// that it being away keeps nothing from the chosen one. -1 when none is left for it.
int findAlsaDevice(const std::vector<std::string>& listed, const std::string& name,
                   const std::vector<std::string>& kept, const std::vector<std::string>& chosen);

// Puts RtMidi's ALSA names in an order that does not depend on the order the clients started
// in, which sets their numbers: by the name without its " C:P", then by client and port number;
// a name without those numbers by the whole name.
void sortAlsaDevices(std::vector<std::string>& names);

// RtMidi reads the sequencer again for each port's name, so a list read while a port comes or
// goes can double, skip or shift names. The list `read` gives twice in a row; after a bounded
// number of reads that keep differing (a device that keeps coming and going), the last one.
std::vector<std::string> readAlsaDevicesSteadily(
    const std::function<std::vector<std::string>()>& read);

}  // namespace kelmora
