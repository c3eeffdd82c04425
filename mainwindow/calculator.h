#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The Calculator's two computations: the length of a number of 16th steps at a tempo, and the
// pitch shift of material made at one tempo and played at another. Its boxes take the numbers
// of the other dialogs, of any size; the delay's tempo is limited to the 32-bit range before it is
// rounded.

namespace kelmora {

// steps × 15000 / tempo ms, as long as playback takes over that many 16th steps; 0 unless both
// are above 0.
double BpmToMs(int32_t tempo, double steps);
// 12 × log2(tempo / newTempo) semitones; 0 unless both are above 0.
double bpmConvert(double tempo, double newTempo);

// The delay field's text ("1875", "187.5", "1714.28571428571"), or nullopt when a box holds no
// number and the field keeps what it shows.
std::optional<std::string> delayText(std::string_view tempo, std::string_view steps);
// The transpose field's text: the direction of the shift and its amount in hundredths ("+ 2.67",
// "- 12", "+ .5", "0" for equal tempos), or nullopt as above.
std::optional<std::string> transposeText(std::string_view tempo, std::string_view newTempo);

}  // namespace kelmora
