#pragma once

// The small window that tells the user a ReBirth file cannot be used. It does not wait: the
// command that shows it goes on.

namespace kelmora {

inline constexpr const char* kCorruptRebirthFileText = "Corrupt ReBirth file.";

class CorruptFileNotice {
public:
    virtual ~CorruptFileNotice() = default;
    virtual void showCorruptFile() = 0;
};

}  // namespace kelmora
