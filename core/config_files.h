#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core.h"

// "kelmora.cfg" (the MIDI configuration record) and "labels.cfg" (the knob captions), both in
// core.configFolder.

namespace kelmora {

inline constexpr const char* kConfigFileName = "kelmora.cfg";
inline constexpr const char* kLabelsFileName = "labels.cfg";

// Reads both files over midiConfig and knobLabel and sends the loaded settings to the engine.
void loadGlobalConfig(Core& core);
// Writes both files. Returns a text for the user when a file could not be written.
std::optional<std::string> saveGlobalConfig(const Core& core);

// The configuration as read from a file's bytes over `current`: the bytes present replace the
// start of the record, and values out of range keep their value from `current`, except that a
// controller-map or key-map entry out of range becomes unassigned (-1).
MidiConfig midiConfigFromFile(const MidiConfig& current, std::span<const uint8_t> bytes);
// The captions of a "labels.cfg" text in file order (at most 20).
std::vector<std::string> parseLabels(std::string_view text);
std::string formatLabels(const std::array<std::string, kKnobs>& labels);

}  // namespace kelmora
