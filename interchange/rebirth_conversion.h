#pragma once

#include "core/perf_record.h"
#include "rebirth_song.h"

// ReBirth patterns as 103 and 109 patterns.

namespace kelmora {

// Steps and loop point of a 103 pattern from a bass-line pattern; the spare flags and the
// program stay. Notes are held to 0..12 and a step with both octave flags plays neither.
void convertPatternToKelmora(const RebirthBassLinePattern& from, Pattern103& to);
// Hits of all eight lanes and the loop point of a 109 pattern from a drum pattern; the drum
// notes stay.
void convertPatternToKelmora(const RebirthDrumPattern& from, Pattern109& to);

}  // namespace kelmora
