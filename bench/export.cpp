// Exports all 1000 bars of a song in which every step plays notes on all three modules and
// moves every knob, 10 times, and prints the median time of the whole export (the file written
// and synced to disk) and of its render into memory, the file's size and the events in it.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "core/file_write.h"
#include "export_renderer.h"
#include "export_session.h"
#include "run_timing.h"
#include "smf_reader.h"
#include "temp_folder.h"

using kelmora::bench::Clock;
using kelmora::bench::median;
using kelmora::bench::millisecondsSince;

int main() {
    constexpr int kRuns = 10;
    auto session = kelmora::test::exportSession();
    kelmora::test::fillBusySong(*session);
    kelmora::test::TempFolder folder;
    const auto path = folder.path() / "busy.mid";
    std::vector<double> renders;
    std::vector<double> exports;
    for (int run = 0; run < kRuns; ++run) {
        kelmora::MidiFileWriter writer;
        const auto start = Clock::now();
        writer.begin(path);
        if (const auto error =
                kelmora::renderSongExport(*session, writer, "", 0, kelmora::kSongSteps, {})) {
            std::fprintf(stderr, "%s\n", error->c_str());
            return 1;
        }
        renders.push_back(millisecondsSince(start));
        if (const auto error = writer.finishAndClose()) {
            std::fprintf(stderr, "%s\n", error->c_str());
            return 1;
        }
        exports.push_back(millisecondsSince(start));
    }
    const auto size = std::filesystem::file_size(path);
    const auto bytes = kelmora::readFileStart(path, size);
    const kelmora::test::SmfFile file = kelmora::test::readSmf(*bytes);
    std::printf(
        "export of 1000 busy bars, median of %d runs: %.1f ms, of which the render into "
        "memory %.1f ms\n",
        kRuns, median(exports), median(renders));
    std::printf("file size %ju bytes, %zu events written\n", static_cast<uintmax_t>(size),
                file.events.size());
    return 0;
}
