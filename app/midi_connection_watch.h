#pragma once

#include <QSocketNotifier>
#include <QTimer>
#include <atomic>
#include <chrono>

#include "core/core.h"
#include "midi/midi_system.h"

// Hands what the MIDI system tells on its own threads to the window thread: when the system goes
// away (the JACK server stopped) playback stops and the user is told; when a device appears, the
// devices in use that came back are connected again, and a chosen one that is not open is opened.
// A loss wins over appearances told with it; once the program's end has begun (Session::ending),
// nothing told stops it, and nothing is connected or opened. The system's threads only bump an
// eventfd.
//
// While a chosen device is not open, the system is asked to keep listening (JACK keeps its client
// in the graph, or reaches a server that came back), and the device is tried once a second; tries
// are never closer than kTrySpacing, so that a busy graph or a device that cannot open costs
// little. Listens from its creation to its end; made and destroyed while no port is open.
class MidiConnectionWatch : public kelmora::MidiConnectionListener {
public:
    static constexpr std::chrono::milliseconds kTryEvery{1000};
    static constexpr std::chrono::milliseconds kTrySpacing{250};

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
    // Whether a chosen device waits to be opened.
    bool awaiting() const;
    void checkAwaited();
    void tryUnopened();

    kelmora::Core& core_;
    kelmora::MidiSystem& system_;
    std::atomic<bool> lost_{false};
    int wakeFd_;
    QSocketNotifier notifier_;
    QTimer everySecond_;
    QTimer spaced_;  // a try put off to keep the spacing
    std::chrono::steady_clock::time_point lastTry_{};
};
