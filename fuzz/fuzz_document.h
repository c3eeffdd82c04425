#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <vector>

#include "core/pattern_file.h"
#include "midifile/midi_file_writer.h"
#include "smf_reader.h"
#include "test_core.h"

// What several fuzz targets share: a document opened from the fuzzer's bytes, and a written MIDI
// file read back.

namespace kelmora::fuzz {

// One session for every run: making one costs more than the run itself.
inline test::TestCore& sharedCore() {
    static test::TestCore t;
    return t;
}

// The bytes as a document file, opened into the shared session.
inline bool openDocument(const uint8_t* data, std::size_t size) {
    test::TestCore& t = sharedCore();
    static const auto path = t.folder.path() / "fuzz.kmp";
    t.log.clear();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return loadPatternFile(t.core, path);
}

// The writer's file, which must come out whole and read back with `tracks` tracks.
inline void checkReadsBack(MidiFileWriter& writer, std::size_t tracks) {
    const std::optional<std::vector<uint8_t>> file = writer.finish();
    if (!file) std::abort();
    try {
        if (test::readSmf(*file).trackNames.size() != tracks) std::abort();
    } catch (const std::runtime_error&) {
        std::abort();
    }
}

}  // namespace kelmora::fuzz
