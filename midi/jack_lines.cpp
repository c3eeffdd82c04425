#include "jack_lines.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace kelmora {

namespace {

// Where JACK's lines on this thread go while they are held, nullptr otherwise.
thread_local HeldJackLines* heldLines = nullptr;
// Guards every holder's lines and the opening under way.
std::mutex linesMutex;
std::condition_variable notificationDone;
HeldJackLines* opening = nullptr;

void printLine(const char* text) {
    std::fprintf(stderr, "%s\n", text);
    std::fflush(stderr);
}

constexpr std::string_view kCannotOpen = "Cannot open ";
constexpr std::string_view kClient = " client";

// JACK's line, on the opening thread, that a client it made could not be opened.
bool openingFailed(std::string_view line) {
    return line.size() > kCannotOpen.size() + kClient.size() && line.starts_with(kCannotOpen) &&
           line.ends_with(kClient);
}

// Whether the server reached the notification thread of the client that JACK's line says could
// not be opened: the thread removes its socket from JACK's folder once the server connects to it,
// before it reads anything.
bool serverReachedClient(std::string_view failed) {
    const std::string_view name =
        failed.substr(kCannotOpen.size(), failed.size() - kCannotOpen.size() - kClient.size());
    const std::string socket =
        "/dev/shm/jack_" + std::string(name) + "_" + std::to_string(geteuid()) + "_0";
    return access(socket.c_str(), F_OK) != 0;
}

// A notification thread's last line: the server closed its end, and the thread stops.
bool notificationEnded(std::string_view line) {
    return line == "JackSocketClientChannel read fail" ||
           line == "JackSocketClientChannel write fail";
}

bool running(pid_t thread) {
    return syscall(SYS_tgkill, getpid(), thread, 0) == 0;
}

}  // namespace

void printJackError(const char* text) {
    std::unique_lock lock(linesMutex);
    HeldJackLines* holder = heldLines != nullptr ? heldLines : opening;
    if (holder == nullptr) {
        lock.unlock();
        printLine(text);
        return;
    }
    holder->lines_.emplace_back(text);
    if (holder != opening) return;
    if (heldLines == nullptr) holder->notificationSpoke_ = true;
    if (heldLines == nullptr && notificationEnded(text)) {
        holder->notificationThread_ = gettid();
        notificationDone.notify_all();
    } else if (heldLines == holder && openingFailed(text)) {
        // A notification thread the server never reached waits to be reached and holds nothing:
        // the opening returns at once.
        if (!holder->notificationSpoke_ && !serverReachedClient(text)) return;
        const auto end = std::chrono::steady_clock::now() + HeldJackLines::kNotificationWait;
        notificationDone.wait_until(lock, end, [&] { return holder->notificationThread_ != 0; });
        const pid_t thread = holder->notificationThread_;
        lock.unlock();
        while (thread != 0 && running(thread) && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}

HeldJackLines::HeldJackLines(Whose whose) : whose_(whose) {
    const std::lock_guard lock(linesMutex);
    heldLines = this;
    if (whose_ == Whose::opening) opening = this;
}

HeldJackLines::~HeldJackLines() {
    const std::lock_guard lock(linesMutex);
    if (whose_ == Whose::opening) opening = nullptr;
    heldLines = nullptr;
}

std::vector<std::string> HeldJackLines::take() {
    const std::lock_guard lock(linesMutex);
    return std::move(lines_);
}

void printJackLines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        if (line != std::string_view("Server is not running")) printLine(line.c_str());
    }
}

}  // namespace kelmora
