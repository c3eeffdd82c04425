#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "core.h"

// The pattern-and-song file (".kmp"): the performance record, then the packed song.

namespace kelmora {

inline constexpr const char* kFileOpenError =
    "File Open Error : \nThe file being opened is not a valid Kelmora file.";

// Writes the document to path; the file there is replaced only once the new one is whole.
// In song mode the pattern-mode record is written. On success the window caption names the
// file; on failure nothing has changed and the result is a text for the user.
[[nodiscard]] std::optional<std::string> savePatternFile(Core& core,
                                                         const std::filesystem::path& path);

// Reads the document at path into the record and the song and hands it to the engine and the
// panel; values out of range are brought into range. A file that does not hold a document
// changes nothing: the user sees kFileOpenError and the result is false.
[[nodiscard]] bool loadPatternFile(Core& core, const std::filesystem::path& path);

}  // namespace kelmora
