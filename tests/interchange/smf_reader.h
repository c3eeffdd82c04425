#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A small reader of the Standard MIDI Files the export writes, for the tests: every event with
// its track and absolute time. It takes no running status, which the writer never uses.

namespace kelmora::test {

struct SmfEvent {
    int track = 0;
    int64_t time = 0;
    std::vector<uint8_t> bytes;  // status and data; a meta event from FF on
    bool operator==(const SmfEvent&) const = default;
};

struct SmfFile {
    int format = 0;
    int division = 0;
    std::vector<std::string> trackNames;
    std::vector<SmfEvent> events;  // track by track, in file order

    // Channel events (status 0x80..0xEF) of one track.
    std::vector<SmfEvent> channelEvents(int track) const;
};

// Throws std::runtime_error on anything it cannot read.
SmfFile readSmf(const std::vector<uint8_t>& file);

}  // namespace kelmora::test
