/*
 * Decodes arbitrary bytes as a ReBirth file, imports whichever parts decoded into one session kept
 * across runs, and aborts when any imported value lies outside its range.
 */
#include <cstdlib>

#include "core/defaults.h"
#include "rebirth_import.h"
#include "rebirth_song.h"
#include "test_core.h"

// Whatever part of any file decodes imports into patterns, a tempo, knobs, bars and automation
// that all lie in their ranges.

namespace {

using namespace kelmora;

void check(bool ok) {
    if (!ok) std::abort();
}

void checkInRange(const Session& s) {
    const PerfRecord& r = s.perfRecord;
    check(r.tempo >= 40 && r.tempo <= 240);
    for (const Module103& m : r.m103) {
        for (const Pattern103& p : m.pattern) {
            check(p.loopPoint >= 0 && p.loopPoint <= 15);
            // Step notes must stay 0..12, the offset bassPitch adds to the base note.
            for (const Step103& step : p.step) check(step.note >= 0 && step.note <= 12);
        }
    }
    for (const Pattern109& p : r.m109.pattern) check(p.loopPoint >= 0 && p.loopPoint <= 15);
    for (const int16_t v : r.knobValue) check(v >= 0 && v <= 127);
    for (const SongBars& bars : s.song.songTable) {
        for (const SongCell& c : bars) check(c.bank <= 3 && c.patt <= 7);
    }
    for (int k = 0; k < kKnobs; ++k) {
        for (const uint8_t v : s.automation.knobAutomation.lane(k)) check(v <= 127);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static test::TestCore t;
    // The panel is loaded once, on the first run, into the session that every later run imports
    // into.
    static const bool started = [] {
        loadPanel(t.core);
        return true;
    }();
    (void)started;
    const RebirthFile file = decodeRebirthFile({data, size});
    // Patterns and song tracks are imported independently, each only when its own part decoded.
    if (file.patternsDecoded) importRebirthPatterns(t.core, file.song);
    if (file.songTracksDecoded()) importRebirthSong(*t.session, file.song.tracks);
    // Emptied each run so that the log does not grow across runs.
    t.log.clear();
    checkInRange(*t.session);
    return 0;
}
