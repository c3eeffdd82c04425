// Saves and opens the largest pattern-and-song file (every knob changing at every step) 20
// times and prints the median time of each. The engine and panel are the recording fakes of
// the tests, so an open also pays for logging its ~9,700 engine calls.

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/defaults.h"
#include "core/pattern_file.h"
#include "run_timing.h"
#include "test_core.h"

using kelmora::bench::Clock;
using kelmora::bench::median;
using kelmora::bench::millisecondsSince;

int main() {
    constexpr int kRuns = 20;
    kelmora::test::TestCore t;
    kelmora::init309(t.core);
    kelmora::KnobTrack& track = t.session->automation.knobAutomation;
    for (int k = 0; k < kelmora::kKnobs; ++k) {
        for (int32_t s = 0; s < kelmora::kSongSteps; ++s) {
            track.at(s, k) = static_cast<uint8_t>((s + k) % 128);
        }
    }
    const auto path = t.folder.path() / "largest.kmp";

    std::vector<double> saves;
    std::vector<double> opens;
    for (int run = 0; run < kRuns; ++run) {
        t.log.clear();
        Clock::time_point start = Clock::now();
        if (const auto error = kelmora::savePatternFile(t.core, path)) {
            std::fprintf(stderr, "save failed: %s\n", error->c_str());
            return 1;
        }
        saves.push_back(millisecondsSince(start));

        start = Clock::now();
        if (!kelmora::loadPatternFile(t.core, path)) {
            std::fprintf(stderr, "open failed\n");
            return 1;
        }
        opens.push_back(millisecondsSince(start));
    }
    std::printf("file size: %ju bytes\n", static_cast<uintmax_t>(std::filesystem::file_size(path)));
    std::printf("save: median %.2f ms of %d\n", median(saves), kRuns);
    std::printf("open: median %.2f ms of %d\n", median(opens), kRuns);
    return 0;
}
