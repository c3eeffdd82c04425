#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

// Small ReBirth song files written from the file layout, for the tests, the benchmark and the
// fuzzer's seeds. It knows nothing of the reader: each checks the other.

namespace kelmora::test {

// One song-track event after the opening one.
struct TrackEvent {
    int delta = 0;  // song ticks since the event before, 0..16511
    uint8_t controller = 0;
    uint8_t value = 0;
};

// Track data: the opening event (its third byte the level), then each event as a delta of one
// byte (up to 128) or two (above), the controller and the value.
std::vector<uint8_t> trackData(uint8_t level, const std::vector<TrackEvent>& events);

class RebirthFileBuilder {
public:
    RebirthFileBuilder();

    // Unit 0 or 1; the four data bytes of step `step` of pattern `pattern`.
    void setStep(int unit, int pattern, int step, std::array<uint8_t, 4> bytes);
    // The drum section's row `row` (0..11) of pattern `pattern`.
    void setDrumRow(int pattern, int row, std::array<uint8_t, 4> bytes);
    // Region 0 or 1 for a bass-line unit, 2 for the drum section; length 1..16.
    void setLength(int region, int pattern, int length);
    // The knob bytes of unit 0 or 1: Cutoff, Res, Env Mod, Decay, Accent.
    void setKnobs(int unit, std::array<uint8_t, 5> values);
    void setTempoMicros(uint32_t micros);
    // Track `t`'s data; its chunk length field is data size + 6 unless overridden.
    void setTrack(int t, std::vector<uint8_t> data);
    void setChunkLengthField(int t, uint32_t length);
    // Any byte of the part before the song tracks.
    void setByte(std::size_t offset, uint8_t value) { head_.at(offset) = value; }

    std::vector<uint8_t> bytes() const;
    void write(const std::filesystem::path& path) const;

private:
    // Writes `data` as consecutive 7-bit data bytes from `offset`, stepping over carriers.
    void writeData(std::size_t offset, const std::vector<uint8_t>& data);

    std::vector<uint8_t> head_;
    std::array<std::vector<uint8_t>, 4> tracks_{};
    std::array<std::optional<uint32_t>, 4> lengthField_{};
};

}  // namespace kelmora::test
