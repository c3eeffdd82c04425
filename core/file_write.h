#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kelmora {

// Replaces the file at `path` with `bytes` through a temporary file in the same folder, so a
// failed write leaves the old file whole. A symbolic link at `path` is followed: its target is
// replaced and the link stays. A replaced file keeps its permissions; a new one gets those of an
// ordinary create. Something there that is not a regular file is left alone and the write fails.
// Temporary files that an earlier run left beside the file, killed during a save, are removed.
// Returns a text for the user on failure.
std::optional<std::string> writeFileReplacing(const std::filesystem::path& path,
                                              std::span<const uint8_t> bytes);
// The same for a file made of `pieces`, written one after the other.
std::optional<std::string> writeFileReplacing(const std::filesystem::path& path,
                                              std::span<const std::span<const uint8_t>> pieces);

// The first `limit` bytes of a regular file (all of a shorter one); empty when it cannot be read
// or is not a regular file. Never waits for a writer, as opening a FIFO would.
std::optional<std::vector<uint8_t>> readFileStart(const std::filesystem::path& path,
                                                  std::size_t limit);

}  // namespace kelmora
