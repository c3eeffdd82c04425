#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "midi_config.h"
#include "perf_record.h"

// The stored forms of the two records: their fields in order, packed, little-endian.

namespace kelmora {

constexpr std::size_t kPerfRecordBytes = 19232;
constexpr std::size_t kMidiConfigBytes = 518;

std::vector<uint8_t> perfRecordBytes(const PerfRecord& record);
std::vector<uint8_t> midiConfigBytes(const MidiConfig& config);

// Empty when the byte count is not exactly the record's size.
std::optional<PerfRecord> perfRecordFromBytes(std::span<const uint8_t> bytes);
std::optional<MidiConfig> midiConfigFromBytes(std::span<const uint8_t> bytes);

}  // namespace kelmora
