#include "midi_input_notifier.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

#include "core/midi_input_dispatch.h"

namespace {

int makeWakeFd() {
    const int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
    return fd;
}

}  // namespace

MidiInputNotifier::MidiInputNotifier(kelmora::Core& core)
    : core_(core), wakeFd_(makeWakeFd()), notifier_(wakeFd_, QSocketNotifier::Read) {
    QObject::connect(&notifier_, &QSocketNotifier::activated, [this] { deliver(); });
    core_.midiIn.setMessageListener(this);
}

MidiInputNotifier::~MidiInputNotifier() {
    if (core_.midiIn.isOpen()) core_.midiIn.close();
    core_.midiIn.setMessageListener(nullptr);
    notifier_.setEnabled(false);
    close(wakeFd_);
}

void MidiInputNotifier::messagesWaiting() {
    if (!wakePending_.exchange(true, std::memory_order_acq_rel)) {
        const uint64_t one = 1;
        // Fails only when the counter is full, and then a wake-up is pending anyway.
        [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof one);
    }
}

void MidiInputNotifier::deliver() {
    uint64_t wakes = 0;
    [[maybe_unused]] const ssize_t read = ::read(wakeFd_, &wakes, sizeof wakes);
    // Cleared before draining, so that a message arriving from here on wakes us again.
    wakePending_.store(false, std::memory_order_release);
    // A wake-up posted before playback switched the events off leaves the queue to the tick.
    if (core_.midiIn.messageEvents()) kelmora::MIDIIn1_Message(core_);
}
