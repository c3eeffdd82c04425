/*
 * Parses a Standard MIDI File held in memory into an SmfFile: the header's format and division,
 * one name slot per track, and each event with its track index and absolute time. readSmf walks
 * the whole buffer with one bounds-checked Cursor and reads each track chunk with a second Cursor
 * limited to that chunk, so no event can run past its chunk's stated length. Malformed or
 * unsupported input ends in std::runtime_error rather than a partial result.
 */
#include "smf_reader.h"

#include <stdexcept>

namespace kelmora::test {
namespace {

// Reads big-endian numbers and variable-length quantities from bytes [at, end) of a buffer it only
// refers to, so the vector must outlive the cursor; any read at or past end throws.
class Cursor {
public:
    Cursor(const std::vector<uint8_t>& bytes, std::size_t at, std::size_t end)
        : bytes_(bytes), at_(at), end_(end) {}
    bool done() const { return at_ >= end_; }
    uint8_t byte() {
        if (at_ >= end_) throw std::runtime_error("read past the end");
        return bytes_[at_++];
    }
    uint32_t number(int size) {
        uint32_t value = 0;
        // Big-endian: for size 2 and bytes 0x01 0x02 the value is 0x0102.
        for (int i = 0; i < size; ++i) value = value << 8 | byte();
        return value;
    }
    uint32_t variableLength() {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const uint8_t b = byte();
            // Seven bits per byte, with the high bit meaning more bytes follow: 0x81 0x00 gives 1
            // << 7 | 0 = 128. A fourth byte with its high bit still set throws.
            value = value << 7 | (b & 0x7F);
            if ((b & 0x80) == 0) return value;
        }
        throw std::runtime_error("variable-length quantity longer than four bytes");
    }
    std::size_t at() const { return at_; }

private:
    const std::vector<uint8_t>& bytes_;
    std::size_t at_;
    std::size_t end_;
};

}  // namespace

std::vector<SmfEvent> SmfFile::channelEvents(int track) const {
    std::vector<SmfEvent> out;
    for (const SmfEvent& e : events) {
        // Each stored event has at least its status byte, so bytes[0] exists; the range drops meta
        // events, the only other kind readSmf stores.
        if (e.track == track && e.bytes[0] >= 0x80 && e.bytes[0] <= 0xEF) out.push_back(e);
    }
    return out;
}

SmfFile readSmf(const std::vector<uint8_t>& file) {
    Cursor c(file, 0, file.size());
    // The header chunk must carry its identifier and a length of exactly 6; || short-circuits, so
    // a wrong identifier throws before the length is read.
    if (c.number(4) != 0x4D546864 || c.number(4) != 6) throw std::runtime_error("no header");
    SmfFile smf;
    smf.format = static_cast<int>(c.number(2));
    const uint32_t tracks = c.number(2);
    smf.division = static_cast<int>(c.number(2));
    for (uint32_t t = 0; t < tracks; ++t) {
        if (c.number(4) != 0x4D54726B) throw std::runtime_error("no track chunk");
        const uint32_t length = c.number(4);
        const std::size_t end = c.at() + length;
        if (end > file.size()) throw std::runtime_error("track longer than the file");
        // The event cursor starts where c stands, but c itself is advanced past the chunk only
        // after the track is parsed.
        Cursor e(file, c.at(), end);
        // Delta times add up from zero in each track, so times are absolute within a track, not
        // across tracks.
        int64_t time = 0;
        bool ended = false;
        // One name slot per track, left empty unless a type 0x03 meta event sets it; a later one
        // replaces an earlier one.
        smf.trackNames.emplace_back();
        while (!e.done()) {
            // End of Track must be the last event of its chunk.
            if (ended) throw std::runtime_error("events after End of Track");
            time += e.variableLength();
            SmfEvent event{static_cast<int>(t), time, {e.byte()}};
            const uint8_t status = event.bytes[0];
            if (status == 0xFF) {
                const uint8_t type = e.byte();
                const uint32_t size = e.variableLength();
                event.bytes.push_back(type);
                std::string text;
                for (uint32_t i = 0; i < size; ++i) text += static_cast<char>(e.byte());
                // The meta event's length is not kept in bytes: they hold FF, the type and then
                // the data.
                event.bytes.insert(event.bytes.end(), text.begin(), text.end());
                if (type == 0x03) smf.trackNames.back() = text;
                ended = type == 0x2F;
            } else if (status >= 0x80 && status <= 0xEF) {
                event.bytes.push_back(e.byte());
                // Statuses 0xC0..0xDF carry one data byte, all other channel statuses two.
                if (status < 0xC0 || status > 0xDF) event.bytes.push_back(e.byte());
            } else {
                // A data byte in status position (running status), system exclusive and the other
                // system statuses all land here.
                throw std::runtime_error("unexpected status byte");
            }
            smf.events.push_back(event);
        }
        if (!ended) throw std::runtime_error("track without End of Track");
        // Moves the outer cursor over the chunk just parsed; its bounds check is against the file
        // end.
        for (std::size_t i = 0; i < length; ++i) c.byte();
    }
    // Bytes after the declared number of tracks are rejected.
    if (!c.done()) throw std::runtime_error("bytes after the last track");
    return smf;
}

}  // namespace kelmora::test
