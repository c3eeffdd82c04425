#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kelmora {

// Replaces the file at `path` with `bytes` through a temporary file in the same folder, so a
// failed write leaves the old file whole. Returns a text for the user on failure.
std::optional<std::string> writeFileReplacing(const std::filesystem::path& path,
                                              std::span<const uint8_t> bytes);
// The same for a file made of `pieces`, written one after the other.
std::optional<std::string> writeFileReplacing(const std::filesystem::path& path,
                                              std::span<const std::span<const uint8_t>> pieces);

// The first `limit` bytes of a file (all of a shorter one); empty when it cannot be read.
std::optional<std::vector<uint8_t>> readFileStart(const std::filesystem::path& path,
                                                  std::size_t limit);

}  // namespace kelmora
