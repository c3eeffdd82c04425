/*
 * Turns the performance record and the MIDI configuration into their packed little-endian bytes
 * and back. Each record type has one fields overload that names its members in stored order, and
 * both ByteWriter and ByteReader are passed to it as Io. A scalar becomes, or is built from,
 * sizeof(T) bytes; an array is visited element by element; any other type recurses into its own
 * fields. No padding is ever stored, so the byte counts come from the field widths alone.
 * fromBytes refuses any span whose length is not the record's fixed size before it reads anything.
 */
#include "record_bytes.h"

#include <concepts>
#include <type_traits>

namespace kelmora {
namespace {

// One field list per record, walked by both the writer and the reader, so the two can
// never disagree on the order. R is the record, const when writing.
template <class R, class T>
concept RecordOf = std::same_as<std::remove_const_t<R>, T>;

// The fields are joined by the built-in comma operator, since io returns void, so they are visited
// strictly left to right. Moving a field here changes the stored order for writing and reading
// alike.
template <class Io, RecordOf<Step103> R>
void fields(Io& io, R& s) {
    io(s.note), io(s.noteOn), io(s.up), io(s.down), io(s.spare), io(s.accent);
}

template <class Io, RecordOf<Pattern103> R>
void fields(Io& io, R& p) {
    io(p.step), io(p.loopPoint), io(p.patch);
}

template <class Io, RecordOf<Module103> R>
void fields(Io& io, R& m) {
    io(m.pattern), io(m.noteOffset), io(m.velocity), io(m.channel), io(m.spare1), io(m.lastNote);
    io(m.currBank), io(m.currPatt), io(m.nextBank), io(m.nextPatt), io(m.editStep), io(m.spare2);
    io(m.lastPatch);
}

template <class Io, RecordOf<Step109> R>
void fields(Io& io, R& s) {
    io(s.bOn);
}

template <class Io, RecordOf<Pattern109> R>
void fields(Io& io, R& p) {
    io(p.step), io(p.drumNote), io(p.loopPoint), io(p.spare);
}

template <class Io, RecordOf<Module109> R>
void fields(Io& io, R& m) {
    io(m.pattern), io(m.channel), io(m.spare1), io(m.lastDrumNote), io(m.spare2);
    io(m.currBank), io(m.currPatt), io(m.nextBank), io(m.nextPatt), io(m.spare3), io(m.selDrum);
}

template <class Io, RecordOf<PhraseSlot> R>
void fields(Io& io, R& s) {
    io(s.bank), io(s.patt), io(s.used);
}

template <class Io, RecordOf<PerfRecord> R>
void fields(Io& io, R& r) {
    io(r.formatMark), io(r.tag), io(r.spare1), io(r.m103), io(r.m109), io(r.knobValue);
    io(r.spare2), io(r.dragStartY), io(r.dragStartValue), io(r.tempoChanged), io(r.spare3);
    io(r.tempo), io(r.phraseMem), io(r.learnMode);
}

template <class Io, RecordOf<KeyMapEntry> R>
void fields(Io& io, R& e) {
    io(e.module), io(e.patt);
}

template <class Io, RecordOf<MidiConfig> R>
void fields(Io& io, R& c) {
    io(c.drumNoteDefault), io(c.selectBase), io(c.stepBase), io(c.accentNote), io(c.downNote);
    io(c.upNote), io(c.keyMap), io(c.ccMap), io(c.controlChannel), io(c.phraseChannel);
    io(c.ccNumber), io(c.channel), io(c.velocity), io(c.noteOffset), io(c.inDevice);
    io(c.outDevice), io(c.drumSounding), io(c.statusBarOn), io(c.syncDevice), io(c.syncOffset);
}

// Only these three widths are stored. Any other field type must be an array, or a record with its
// own fields overload, or the call does not compile.
template <class T>
concept Scalar = std::same_as<T, uint8_t> || std::same_as<T, int16_t> || std::same_as<T, int32_t>;

class ByteWriter {
public:
    template <Scalar T>
    void operator()(T value) {
        // Each byte is taken from the low end. An int16 value of 300 is 0x012C and goes out as
        // 0x2C then 0x01; -1 goes out as 0xFF 0xFF.
        auto bits = static_cast<std::make_unsigned_t<T>>(value);
        for (std::size_t i = 0; i < sizeof(T); ++i) {
            bytes_.push_back(static_cast<uint8_t>(bits >> (8 * i)));
        }
    }
    template <class T, std::size_t N>
    void operator()(const std::array<T, N>& items) {
        for (const T& item : items) (*this)(item);
    }
    // The negated constraint keeps a scalar from matching this overload as well as the one above.
    template <class R>
    requires(!Scalar<R>) void operator()(const R& record) { fields(*this, record); }
    std::vector<uint8_t> take() { return std::move(bytes_); }

private:
    std::vector<uint8_t> bytes_;
};

class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    template <Scalar T>
    void operator()(T& value) {
        std::make_unsigned_t<T> bits = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i) {
            // Bytes are rebuilt low end first, so 0x2C then 0x01 gives 0x012C, which is 300.
            // Converting the unsigned bits back to T restores stored negatives, so 0xFFFF reads as
            // -1.
            bits = static_cast<std::make_unsigned_t<T>>(bits |
                                                        (unsigned{bytes_[pos_ + i]} << (8 * i)));
        }
        pos_ += sizeof(T);
        value = static_cast<T>(bits);
    }
    template <class T, std::size_t N>
    void operator()(std::array<T, N>& items) {
        for (T& item : items) (*this)(item);
    }
    template <class R>
    requires(!Scalar<R>) void operator()(R& record) { fields(*this, record); }

private:
    std::span<const uint8_t> bytes_;
    std::size_t pos_ = 0;
};

template <class R>
std::vector<uint8_t> toBytes(const R& record) {
    ByteWriter writer;
    writer(record);
    return writer.take();
}

// Callers check the size first; the reader then never leaves the span.
template <class R>
std::optional<R> fromBytes(std::span<const uint8_t> bytes, std::size_t size) {
    if (bytes.size() != size) return std::nullopt;
    // The record starts value-initialised, and the reader then overwrites its fields in stored
    // order.
    R record{};
    ByteReader reader(bytes);
    reader(record);
    return record;
}

}  // namespace

std::vector<uint8_t> perfRecordBytes(const PerfRecord& record) {
    return toBytes(record);
}
std::vector<uint8_t> midiConfigBytes(const MidiConfig& config) {
    return toBytes(config);
}

std::optional<PerfRecord> perfRecordFromBytes(std::span<const uint8_t> bytes) {
    return fromBytes<PerfRecord>(bytes, kPerfRecordBytes);
}
std::optional<MidiConfig> midiConfigFromBytes(std::span<const uint8_t> bytes) {
    return fromBytes<MidiConfig>(bytes, kMidiConfigBytes);
}

}  // namespace kelmora
