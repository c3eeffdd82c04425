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
    QObject::connect(&everySecond_, &QTimer::timeout, [this] { checkAwaited(); });
    spaced_.setSingleShot(true);
    QObject::connect(&spaced_, &QTimer::timeout, [this] { tryUnopened(); });
    everySecond_.start(kTryEvery);
    system_.setConnectionListener(this);
}

MidiConnectionWatch::~MidiConnectionWatch() {
    // Returns once no thread of the system is telling this watch anything.
    system_.setConnectionListener(nullptr);
    system_.awaitDevices(false);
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
        return;
    }
    // The program's end under way connects and opens nothing.
    if (core_.session.ending) return;
    // A device that came back, or a chosen one that did not open, is reached at once, while
    // playing too.
    system_.reconnectReturnedDevices();
    tryUnopened();
}

bool MidiConnectionWatch::awaiting() const {
    const kelmora::Session& s = core_.session;
    // No output device chosen: MIDI is off by choice.
    return !s.ending && s.midiUnopened != 0 && s.midiConfig.outDevice >= 0;
}

void MidiConnectionWatch::checkAwaited() {
    const bool on = awaiting();
    system_.awaitDevices(on);
    if (on) tryUnopened();
}

void MidiConnectionWatch::tryUnopened() {
    if (!awaiting()) return;
    const auto now = std::chrono::steady_clock::now();
    const auto next = lastTry_ + kTrySpacing;
    if (now < next) {
        if (!spaced_.isActive())
            spaced_.start(std::chrono::ceil<std::chrono::milliseconds>(next - now));
        return;
    }
    lastTry_ = now;
    kelmora::openAppearedMidiDevices(core_);
}
