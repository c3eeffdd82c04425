// Converts the largest ReBirth songs, 10 times each, from the song file on disk to the MIDI file
// on disk, and prints the median time, the part before the file is written, and the sizes.
//
// "Longest chunks": every song-track chunk as long as a reader accepts, a pattern change and a
// knob or level move in every bar, every step of every pattern playing, and a song length that
// covers all of it. "Longest song": the largest song length the file can state, with each unit
// playing one full pattern from start to end.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "rebirth_file_builder.h"
#include "rebirth_midi_tracks.h"
#include "temp_folder.h"
#include "timing.h"

using kelmora::bench::Clock;
using kelmora::bench::median;
using kelmora::bench::millisecondsSince;
using kelmora::test::RebirthFileBuilder;
using kelmora::test::TrackEvent;

namespace {

constexpr int kRuns = 10;
constexpr uint8_t kPatternChange = 14;
constexpr uint8_t kOnOff = 15;

class Silent : public kelmora::ConvertProgress {
public:
    void setProgress(int) override {}
    void setDrumShare(int) override {}
};

RebirthFileBuilder busyPatterns() {
    RebirthFileBuilder file;
    for (int p = 0; p < 32; ++p) {
        for (int unit = 0; unit < 2; ++unit) {
            for (int s = 0; s < 16; ++s) {
                file.setStep(unit, p, s, {static_cast<uint8_t>(s % 13), 0, 2, 0});
            }
        }
        for (int row = 0; row < 12; ++row) file.setDrumRow(p, row, {0x55, 0x55, 0x55, 0x55});
    }
    return file;
}

void setSongLength(RebirthFileBuilder& file, int bars) {
    file.setByte(153, static_cast<uint8_t>(bars / 256));
    file.setByte(154, static_cast<uint8_t>(bars % 256));
}

RebirthFileBuilder longestChunks() {
    RebirthFileBuilder file = busyPatterns();
    // Track data is the chunk length less 6 bytes: 40407 bytes, the opening event and 13468
    // events of one-byte deltas, two to a bar.
    constexpr int kBars = 13468 / 2;
    for (int t = 0; t < 4; ++t) {
        std::vector<TrackEvent> events = {{0, kPatternChange, 0}, {0, kOnOff, 1}};
        for (int bar = 1; events.size() < 13468; ++bar) {
            events.push_back({32, kPatternChange, static_cast<uint8_t>(bar % 32)});
            events.push_back({0, static_cast<uint8_t>(t == 2 ? 17 + bar % 26 : 17 + bar % 5),
                              static_cast<uint8_t>(bar % 128)});
        }
        file.setTrack(t, kelmora::test::trackData(100, events));
    }
    setSongLength(file, kBars);
    return file;
}

RebirthFileBuilder longestSong() {
    RebirthFileBuilder file = busyPatterns();
    std::vector<TrackEvent> events = {{0, kPatternChange, 0}, {0, kOnOff, 1}, {0, 17, 127}};
    // 98175 bars of 32 song ticks in deltas of at most 16511.
    int64_t left = int64_t{98175} * 32;
    while (left > 0) {
        const int delta = static_cast<int>(std::min<int64_t>(left, 16000));
        events.push_back({delta, 18, 64});
        left -= delta;
    }
    events.push_back({0, kPatternChange, 0});
    for (int t = 0; t < 4; ++t) file.setTrack(t, kelmora::test::trackData(100, events));
    file.setByte(153, 255);
    file.setByte(154, 255);
    file.setByte(155, 255);
    return file;
}

int measure(const char* title, const RebirthFileBuilder& file) {
    kelmora::test::TempFolder folder;
    const auto songPath = folder.path() / "song.rbs";
    const auto midiPath = folder.path() / "song.mid";
    file.write(songPath);
    std::vector<double> times;
    std::vector<double> inMemory;
    Silent progress;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = Clock::now();
        const kelmora::RebirthFile decoded = kelmora::readRebirthFile(songPath);
        if (!decoded.whole()) {
            std::fprintf(stderr, "the song does not decode\n");
            return 1;
        }
        kelmora::MidiFileWriter writer;
        writer.begin(midiPath);
        kelmora::WriteMidiFile(writer, decoded.song, {}, progress);
        inMemory.push_back(millisecondsSince(start));
        if (const auto error = writer.finishAndClose()) {
            std::fprintf(stderr, "%s\n", error->c_str());
            return 1;
        }
        times.push_back(millisecondsSince(start));
    }
    std::printf(
        "%s: median of %d runs %.1f ms, of which read and converted into memory %.1f ms (song "
        "file %ju bytes, MIDI file %ju bytes)\n",
        title, kRuns, median(times), median(inMemory),
        static_cast<uintmax_t>(std::filesystem::file_size(songPath)),
        static_cast<uintmax_t>(std::filesystem::file_size(midiPath)));
    return 0;
}

}  // namespace

int main() {
    if (measure("longest chunks, 6734 busy bars", longestChunks()) != 0) return 1;
    return measure("longest song, 98175 bars of full patterns", longestSong());
}
