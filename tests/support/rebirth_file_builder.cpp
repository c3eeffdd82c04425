#include "rebirth_file_builder.h"

#include <fstream>

namespace kelmora::test {
namespace {

constexpr std::size_t kSongTracks = 18868;

// Offsets that are 6 modulo 8 carry the top bits of the seven bytes before them.
bool carrierAt(std::size_t offset) {
    return offset % 8 == 6;
}

// The 7-bit data bytes in offset order, carriers left out, form one stream: a bass-line
// pattern takes 68 of its bytes (16 steps of 4 and 4 more), a drum pattern 64 (12 rows of 4 and
// 16 more). Where each unit's pattern 0 starts in that stream:
constexpr std::size_t kUnitStream[2] = {500, 4596};
constexpr std::size_t kDrumStream = 8710;

// The file offset of data byte `index` of the stream.
std::size_t offsetOfData(std::size_t index) {
    std::size_t offset = index + index / 7;
    while (offset - (offset + 1) / 8 < index || carrierAt(offset)) ++offset;
    return offset;
}

constexpr std::size_t kLengthRegion[3] = {435, 472, 508};
constexpr std::size_t kKnobBytes[2][5] = {{556, 557, 559, 560, 561},
                                          {5237, 5239, 5240, 5241, 5242}};

}  // namespace

std::vector<uint8_t> trackData(uint8_t level, const std::vector<TrackEvent>& events) {
    std::vector<uint8_t> data = {0, 7, level};
    for (const TrackEvent& e : events) {
        if (e.delta <= 128) {
            data.push_back(static_cast<uint8_t>(e.delta));
        } else {
            data.push_back(static_cast<uint8_t>(128 + e.delta / 128));
            data.push_back(static_cast<uint8_t>(e.delta % 128));
        }
        data.push_back(e.controller);
        data.push_back(e.value);
    }
    return data;
}

RebirthFileBuilder::RebirthFileBuilder() : head_(kSongTracks, 0) {
    setTempoMicros(500000);
    for (int region = 0; region < 3; ++region) {
        for (int p = 0; p < 32; ++p) setLength(region, p, 16);
    }
    for (int t = 0; t < 4; ++t) setTrack(t, trackData(100, {}));
}

void RebirthFileBuilder::writeData(std::size_t offset, const std::vector<uint8_t>& data) {
    for (const uint8_t b : data) {
        if (carrierAt(offset)) ++offset;
        head_.at(offset++) = b;
    }
}

void RebirthFileBuilder::setStep(int unit, int pattern, int step, std::array<uint8_t, 4> bytes) {
    writeData(offsetOfData(kUnitStream[unit] + 68 * static_cast<std::size_t>(pattern) +
                           4 * static_cast<std::size_t>(step)),
              {bytes.begin(), bytes.end()});
}

void RebirthFileBuilder::setDrumRow(int pattern, int row, std::array<uint8_t, 4> bytes) {
    writeData(offsetOfData(kDrumStream + 64 * static_cast<std::size_t>(pattern) +
                           4 * static_cast<std::size_t>(row)),
              {bytes.begin(), bytes.end()});
}

void RebirthFileBuilder::setLength(int region, int pattern, int length) {
    // Data byte pattern / 2 of the region: the even pattern's length - 1 in the high half (its
    // bit 3 in the carrier after the byte), the odd pattern's in the low half.
    std::size_t offset = kLengthRegion[region];
    for (int skipped = 0; skipped < pattern / 2 || carrierAt(offset); ++offset) {
        if (!carrierAt(offset)) ++skipped;
    }
    const int n = length - 1;
    uint8_t& data = head_.at(offset);
    if (pattern % 2 == 1) {
        data = static_cast<uint8_t>((data & 0x70) | n);
        return;
    }
    data = static_cast<uint8_t>(((n & 7) << 4) | (data & 0x0F));
    std::size_t carrier = offset;
    while (!carrierAt(carrier)) ++carrier;
    const auto bit = static_cast<uint8_t>(1u << (carrier - 1 - offset));
    head_.at(carrier) = n >= 8 ? (head_.at(carrier) | bit) : (head_.at(carrier) & ~bit);
}

void RebirthFileBuilder::setKnobs(int unit, std::array<uint8_t, 5> values) {
    for (int i = 0; i < 5; ++i) head_.at(kKnobBytes[unit][i]) = values[static_cast<std::size_t>(i)];
}

void RebirthFileBuilder::setTempoMicros(uint32_t micros) {
    head_.at(100) = static_cast<uint8_t>(micros >> 16);
    head_.at(101) = static_cast<uint8_t>(micros >> 8);
    head_.at(102) = static_cast<uint8_t>(micros);
}

void RebirthFileBuilder::setTrack(int t, std::vector<uint8_t> data) {
    tracks_.at(static_cast<std::size_t>(t)) = std::move(data);
}

void RebirthFileBuilder::setChunkLengthField(int t, uint32_t length) {
    lengthField_.at(static_cast<std::size_t>(t)) = length;
}

std::vector<uint8_t> RebirthFileBuilder::bytes() const {
    std::vector<uint8_t> file = head_;
    for (std::size_t t = 0; t < 4; ++t) {
        const std::vector<uint8_t>& data = tracks_[t];
        const uint32_t length = lengthField_[t].value_or(static_cast<uint32_t>(data.size() + 6));
        // Chunk: a 4-byte tag, the length (most significant byte first), one byte, the data,
        // five closing bytes.
        file.insert(file.end(), {'T', 'R', 'K', static_cast<uint8_t>('0' + t)});
        for (int shift = 24; shift >= 0; shift -= 8) {
            file.push_back(static_cast<uint8_t>(length >> shift));
        }
        file.push_back(0);
        file.insert(file.end(), data.begin(), data.end());
        file.insert(file.end(), 5, 0xEE);
    }
    return file;
}

void RebirthFileBuilder::write(const std::filesystem::path& path) const {
    const std::vector<uint8_t> file = bytes();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
}

}  // namespace kelmora::test
