#pragma once

#include <QSocketNotifier>
#include <atomic>

#include "core/core.h"
#include "midi/midi_system.h"

// Hands what the MIDI system tells on its own threads to the window thread: when the system goes
// away (the JACK server stopped) playback stops and the user is told; when a device appears, one
// that went away and came back is connected again, and a chosen one that is not open is opened.
// A loss wins over appearances told with it. The system's threads only bump an eventfd.
// Listens from its creation to its end; made and destroyed while no port is open.
class MidiConnectionWatch : public kelmora::MidiConnectionListener {
public:
    MidiConnectionWatch(kelmora::Core& core, kelmora::MidiSystem& system);
    ~MidiConnectionWatch() override;
    MidiConnectionWatch(const MidiConnectionWatch&) = delete;
    MidiConnectionWatch& operator=(const MidiConnectionWatch&) = delete;

    // On the MIDI system's threads: no allocation, no lock, no wait.
    void connectionLost() override;
    void deviceAppeared() override;

private:
    void wake();
    void handle();

    kelmora::Core& core_;
    kelmora::MidiSystem& system_;
    std::atomic<bool> lost_{false};
    int wakeFd_;
    QSocketNotifier notifier_;
};
