#include "jack_reports.h"

#include <thread>

namespace kelmora {

void JackReports::setListener(MidiConnectionListener* listener) {
    listener_.store(listener);
    // A teller that counted itself after this store finds the new listener. The old one's
    // telling only writes a wake-up: a brief wait.
    while (telling_.load() != 0) std::this_thread::yield();
}

void JackReports::tell(void (MidiConnectionListener::*news)()) {
    telling_.fetch_add(1);
    if (MidiConnectionListener* listener = listener_.load()) (listener->*news)();
    telling_.fetch_sub(1);
}

}  // namespace kelmora
