#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>

// The one way the ReBirth readers look at a file's bytes: every read is checked against the end
// of the file, so a damaged file can end a read but never run it past the data.

namespace kelmora {

// A read past the end of a ReBirth file, or a chunk whose bounds leave it.
class CorruptRebirthFile : public std::runtime_error {
public:
    CorruptRebirthFile() : std::runtime_error("Corrupt ReBirth file.") {}
};

class RebirthBytes {
public:
    explicit RebirthBytes(std::span<const uint8_t> file) : file_(file) {}

    std::size_t size() const { return file_.size(); }
    // The byte at file offset `offset`; throws CorruptRebirthFile past the end.
    uint8_t at(std::size_t offset) const {
        if (offset >= file_.size()) throw CorruptRebirthFile();
        return file_[offset];
    }
    // The `count` bytes from `offset` on; throws CorruptRebirthFile when they leave the file.
    std::span<const uint8_t> range(std::size_t offset, std::size_t count) const {
        if (offset > file_.size() || count > file_.size() - offset) throw CorruptRebirthFile();
        return file_.subspan(offset, count);
    }

private:
    std::span<const uint8_t> file_;
};

}  // namespace kelmora
