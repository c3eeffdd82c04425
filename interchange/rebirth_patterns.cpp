#include "rebirth_patterns.h"

namespace kelmora {
namespace {

constexpr std::array<std::array<uint16_t, kRebirthPatterns>, 2> kBassLinePatternStart = {{
    {571,  649,  727,  804,  882,  960,  1037, 1115, 1193, 1271, 1348,
     1426, 1504, 1581, 1659, 1737, 1815, 1892, 1970, 2048, 2125, 2203,
     2281, 2359, 2436, 2514, 2592, 2669, 2747, 2825, 2903, 2980},
    {5252, 5330, 5408, 5485, 5563, 5641, 5719, 5796, 5874, 5952, 6029,
     6107, 6185, 6263, 6340, 6418, 6496, 6573, 6651, 6729, 6807, 6884,
     6962, 7040, 7117, 7195, 7273, 7351, 7428, 7506, 7584, 7661},
}};

constexpr std::size_t drumPatternStart(int p) {
    return 9954 + 73 * static_cast<std::size_t>(p) + static_cast<std::size_t>(p + 3) / 7;
}

// The first data byte of each length region: bass-line unit 0, unit 1, the drum section.
constexpr std::array<std::size_t, 2> kBassLineLengthsStart = {435, 472};
constexpr std::size_t kDrumLengthsStart = 508;

// Knob settings: Cutoff, Res, Env Mod, Decay and Accent (the carrier between Res and Env Mod is
// not used).
constexpr std::array<std::array<std::size_t, 5>, 2> kKnobOffset = {{
    {556, 557, 559, 560, 561},
    {5237, 5239, 5240, 5241, 5242},
}};

constexpr bool isCarrier(std::size_t offset) {
    return offset % 8 == 6;
}

// Where the carrier sits inside a record starting at `position`; 0 for a record without one.
// Records start only at offsets whose carrier, if any, falls at one of these places.
constexpr std::size_t recordSkip(std::size_t position) {
    switch (position % 16) {
        case 2:
            return 4;
        case 4:
            return 2;
        case 11:
            return 3;
        case 13:
            return 1;
        default:
            return 0;
    }
}

// `N` records of four data bytes from `position` on, stepping over the carrier inside a record.
template <std::size_t N>
std::array<RebirthRecord, N> readRecords(const RebirthBytes& file, std::size_t position) {
    std::array<RebirthRecord, N> records{};
    for (RebirthRecord& record : records) {
        const std::size_t skip = recordSkip(position);
        const std::size_t size = skip == 0 ? 4 : 5;
        std::size_t k = 0;
        for (std::size_t i = 0; i < size; ++i) {
            if (skip != 0 && i == skip) continue;
            record[k++] = file.at(position + i);
        }
        position += size;
    }
    return records;
}

// The 32 lengths of a region: data byte k holds pattern 2k's length - 1 in its high half, whose
// top bit is in the carrier that follows, and pattern 2k + 1's in its low half. Data bytes are
// 7-bit, so every length lies in 1..16.
std::array<int, kRebirthPatterns> readLengths(const RebirthBytes& file, std::size_t offset) {
    std::array<int, kRebirthPatterns> lengths{};
    for (std::size_t k = 0; k < kRebirthPatterns / 2; ++k, ++offset) {
        if (isCarrier(offset)) ++offset;
        const int b = file.at(offset) & 0x7F;
        std::size_t carrier = offset + 1;
        while (!isCarrier(carrier)) ++carrier;
        const int topBit = (file.at(carrier) >> (carrier - 1 - offset)) & 1;
        lengths[2 * k] = b / 16 + 8 * topBit + 1;
        lengths[2 * k + 1] = b % 16 + 1;
    }
    return lengths;
}

}  // namespace

RebirthBassLineUnit readBassLineUnit(const RebirthBytes& file, int unit) {
    RebirthBassLineUnit u;
    const auto& starts = kBassLinePatternStart.at(static_cast<std::size_t>(unit));
    for (std::size_t p = 0; p < kRebirthPatterns; ++p) {
        u.pattern[p].step = readRecords<kRebirthSteps>(file, starts[p]);
    }
    const auto lengths =
        readLengths(file, kBassLineLengthsStart.at(static_cast<std::size_t>(unit)));
    for (std::size_t p = 0; p < kRebirthPatterns; ++p) u.pattern[p].length = lengths[p];
    const auto& knob = kKnobOffset.at(static_cast<std::size_t>(unit));
    u.knobs = {.cutoff = file.at(knob[0]),
               .res = file.at(knob[1]),
               .envMod = file.at(knob[2]),
               .decay = file.at(knob[3]),
               .accent = file.at(knob[4])};
    return u;
}

std::array<RebirthDrumPattern, kRebirthPatterns> readDrumPatterns(const RebirthBytes& file) {
    std::array<RebirthDrumPattern, kRebirthPatterns> drums{};
    for (int p = 0; p < kRebirthPatterns; ++p) {
        drums[static_cast<std::size_t>(p)].row =
            readRecords<kRebirthDrumRows>(file, drumPatternStart(p));
    }
    const auto lengths = readLengths(file, kDrumLengthsStart);
    for (std::size_t p = 0; p < kRebirthPatterns; ++p) drums[p].length = lengths[p];
    return drums;
}

}  // namespace kelmora
