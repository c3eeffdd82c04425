/*
 * Fills all kSteps steps through the engine's setters, where -1 sets a flag and 0 clears it.
 */
#include "busy_pattern.h"

#include "core/perf_record.h"

namespace kelmora::test {

void loadBusyPattern(Engine& engine) {
    for (int m = 0; m < 2; ++m) {
        for (int s = 0; s < kSteps; ++s) {
            // Pitches stay in 0..12: module 1, step 3 gets (15 + 7) % 13 = 9.
            engine.Set103Note32(m, 0, 0, s, (s * 5 + m * 7) % 13);
            engine.Set103NoteOn32(m, 0, 0, s, -1);
            engine.Set103Accent32(m, 0, 0, s, s % 4 == 0 ? -1 : 0);
            engine.Set103Up32(m, 0, 0, s, s % 8 == 3 ? -1 : 0);
        }
    }
    for (int s = 0; s < kSteps; ++s) {
        for (int v = 0; v < 4; ++v) engine.Set109bOn32(0, 0, s, v, 1);
    }
}

}  // namespace kelmora::test
