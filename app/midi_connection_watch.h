#pragma once

#include <QSocketNotifier>

#include "core/core.h"
#include "midi/midi_system.h"

// Stops playback on the window thread when the MIDI system goes away (the JACK server stopped),
// so the panel does not go on showing a song that no longer sounds. The system's thread only
// bumps an eventfd. Listens from its creation to its end; made and destroyed while no port is
// open.
class MidiConnectionWatch : public kelmora::MidiConnectionListener {
public:
    MidiConnectionWatch(kelmora::Core& core, kelmora::MidiSystem& system);
    ~MidiConnectionWatch() override;
    MidiConnectionWatch(const MidiConnectionWatch&) = delete;
    MidiConnectionWatch& operator=(const MidiConnectionWatch&) = delete;

    // On the MIDI system's thread: no allocation, no lock, no wait.
    void connectionLost() override;

private:
    void stopPlayback();

    kelmora::Core& core_;
    kelmora::MidiSystem& system_;
    int wakeFd_;
    QSocketNotifier notifier_;
};
