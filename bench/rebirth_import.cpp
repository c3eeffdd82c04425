// Reads and imports the largest song a ReBirth file admits (four song tracks of the longest
// accepted length, packed with one-byte-delta events) 10 times and prints the median time.
// The panel is the recording fake of the tests.

#include "rebirth_import.h"

#include <cstdio>
#include <vector>

#include "core/defaults.h"
#include "rebirth_file_builder.h"
#include "test_core.h"
#include "timing.h"

namespace {

using kelmora::bench::Clock;

// Controllers the import turns into bars or automation, per track.
constexpr uint8_t kBassLineControllers[] = {14, 17, 18, 19, 20, 21, 7};
constexpr uint8_t kDrumControllers[] = {14, 16, 17, 20, 32, 34, 40, 42};

// 13,468 events of three bytes after the opening one: 40,407 bytes of data, the most a chunk
// may hold. Two ticks apart, they reach bar 841.
template <std::size_t N>
std::vector<kelmora::test::TrackEvent> densestTrack(const uint8_t (&controllers)[N]) {
    std::vector<kelmora::test::TrackEvent> events;
    for (int i = 0; i < 13468; ++i) {
        const uint8_t c = controllers[static_cast<std::size_t>(i) % N];
        events.push_back({2, c, static_cast<uint8_t>(c == 14 ? i % 32 : i % 128)});
    }
    return events;
}

}  // namespace

int main() {
    constexpr int kRuns = 10;
    kelmora::test::RebirthFileBuilder file;
    for (int t = 0; t < 4; ++t) {
        file.setTrack(t,
                      kelmora::test::trackData(100, t == 2 ? densestTrack(kDrumControllers)
                                                           : densestTrack(kBassLineControllers)));
    }
    kelmora::test::TestCore t;
    kelmora::loadPanel(t.core);
    const auto path = t.folder.path() / "largest.rbs";
    file.write(path);

    std::vector<double> imports;
    std::size_t events = 0;
    for (int run = 0; run < kRuns; ++run) {
        t.log.clear();
        const Clock::time_point start = Clock::now();
        const kelmora::RebirthFile decoded = kelmora::readRebirthFile(path);
        if (!decoded.whole()) {
            std::fprintf(stderr, "the file did not decode\n");
            return 1;
        }
        const kelmora::RebirthSong& song = decoded.song;
        kelmora::importRebirthPatterns(t.core, song);
        kelmora::importRebirthSong(*t.session, song.tracks);
        imports.push_back(kelmora::bench::millisecondsSince(start));
        events = song.tracks[0].events.size() + song.tracks[1].events.size() +
                 song.tracks[2].events.size();
    }
    std::printf("file size: %ju bytes\n", static_cast<uintmax_t>(std::filesystem::file_size(path)));
    std::printf("events imported: %zu\n", events);
    std::printf("read and import: median %.2f ms of %d (target below 20 ms)\n",
                kelmora::bench::median(imports), kRuns);
    return 0;
}
