#include "midi_connection_watch.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

#include "core/midi_ports.h"

MidiConnectionWatch::MidiConnectionWatch(kelmora::Core& core, kelmora::MidiSystem& system)
    : core_(core),
      system_(system),
      wakeFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
      notifier_(wakeFd_, QSocketNotifier::Read) {
    if (wakeFd_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
    QObject::connect(&notifier_, &QSocketNotifier::activated, [this] { handle(); });
    system_.setConnectionListener(this);
}

MidiConnectionWatch::~MidiConnectionWatch() {
    system_.setConnectionListener(nullptr);
    notifier_.setEnabled(false);
    close(wakeFd_);
}

void MidiConnectionWatch::connectionLost() {
    lost_.store(true, std::memory_order_release);
    wake();
}

void MidiConnectionWatch::deviceAppeared() {
    wake();
}

void MidiConnectionWatch::wake() {
    const uint64_t one = 1;
    // Fails only when the counter is full, and then a wake-up is pending anyway.
    [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof one);
}

void MidiConnectionWatch::handle() {
    uint64_t wakes = 0;
    [[maybe_unused]] const ssize_t read = ::read(wakeFd_, &wakes, sizeof wakes);
    if (lost_.exchange(false, std::memory_order_acq_rel)) {
        kelmora::midiConnectionLost(core_);
    } else {
        // A device that came back, or a chosen one that did not open, is reached at once, while
        // playing too.
        kelmora::openAppearedMidiDevices(core_);
    }
}
