#pragma once

#include <QSocketNotifier>
#include <atomic>

#include "core/core.h"

// The MIDI input's message events on the window thread. The MIDI system's thread only marks the
// input as waiting and, once per burst, bumps an eventfd; the Qt event loop of the thread that
// made this object (nested loops included) then runs MIDIIn1_Message, as long as the input's
// message events are still on. Listens to core.midiIn from its creation to its end; made while
// no input device is open.
class MidiInputNotifier : public kelmora::MidiInputListener {
public:
    explicit MidiInputNotifier(kelmora::Core& core);
    // Closes an input that is still open first, so that no MIDI thread calls into it once gone.
    ~MidiInputNotifier() override;
    MidiInputNotifier(const MidiInputNotifier&) = delete;
    MidiInputNotifier& operator=(const MidiInputNotifier&) = delete;

    // On the MIDI system's thread: no allocation, no lock, no wait.
    void messagesWaiting() override;

private:
    void deliver();

    kelmora::Core& core_;
    int wakeFd_;
    std::atomic<bool> wakePending_{false};
    QSocketNotifier notifier_;
};
