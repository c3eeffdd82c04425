/*
 * Makes the FIFO at construction and starts a watcher thread. Every 10 ms the thread checks the
 * time; once the patience has passed, it opens and closes the write end, which releases any
 * blocked reader and records that one waited. The destructor stops and joins the thread before
 * removing the FIFO.
 */
#include "unwritten_fifo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>
#include <system_error>

namespace kelmora::test {

using namespace std::chrono_literals;

UnwrittenFifo::UnwrittenFifo(std::filesystem::path path, std::chrono::milliseconds patience)
    : path_(std::move(path)) {
    if (::mkfifo(path_.c_str(), 0600) != 0) {
        throw std::system_error(errno, std::generic_category(), "mkfifo " + path_.string());
    }
    watch_ = std::thread([this, patience] { letReadersGo(patience); });
}

UnwrittenFifo::~UnwrittenFifo() {
    // This must be set before the join, because the loop runs until done_ is true.
    done_ = true;
    watch_.join();
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
}

void UnwrittenFifo::letReadersGo(std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!done_) {
        std::this_thread::sleep_for(10ms);
        // Until the deadline the thread only sleeps, so a reader that opens the FIFO in that time
        // stays blocked.
        if (std::chrono::steady_clock::now() < deadline) continue;
        // Opening the write end without waiting succeeds only while a reader has the FIFO open.
        const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            waited_ = true;
            ::close(fd);
        }
    }
}

}  // namespace kelmora::test
