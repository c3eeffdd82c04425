#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

namespace kelmora::test {

// A FIFO that nobody writes to. A reader that opens it waits for a writer; so that a test fails
// instead of hanging, such a reader is let go after `patience` (the write end is opened and
// closed) and readerWaited() is true from then on. Removed at the end of the test.
class UnwrittenFifo {
public:
    explicit UnwrittenFifo(std::filesystem::path path,
                           std::chrono::milliseconds patience = std::chrono::seconds(3));
    ~UnwrittenFifo();
    UnwrittenFifo(const UnwrittenFifo&) = delete;
    UnwrittenFifo& operator=(const UnwrittenFifo&) = delete;

    bool readerWaited() const { return waited_; }

private:
    void letReadersGo(std::chrono::milliseconds patience);

    std::filesystem::path path_;
    std::atomic<bool> done_{false};
    std::atomic<bool> waited_{false};
    std::thread watch_;
};

}  // namespace kelmora::test
