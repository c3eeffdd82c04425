#pragma once

#include <jack/jack.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "jack_reports.h"
#include "jack_server_calls.h"
#include "left_sounding.h"
#include "midi_system.h"

namespace kelmora {

class JackClient;

// The MIDI ports of one JACK client for the whole program: every output and input device opened
// is a connection of one of its ports, and the device lists are read through it too.
//
// Output. Every port handed out writes into a fixed ring of its own and never waits, locks or
// allocates; a full ring drops the message and counts it. Each JACK port keeps one role, which a
// patchbay stores by its name: "out 1" carries the Sequencer Out, "out 2" the Sync Only device
// when it is another device; ports opened for both roles to one device share "out 1" and so one
// connection (client_ports.h). JACK's process thread places each message at the frame where
// its ideal time (sendAt; send() takes the time of the call) falls, one period later, so every
// message keeps its spacing to the sample: on JACK's estimate of the cycle's times while it agrees
// with the driver's wake-up for the cycle, else from the wake-up itself (jack_placement.h), so
// that where the callback runs in the graph, and how late, moves nothing. Ports take messages up
// to leadNs() before their time; one that comes too late for its frame goes at the start of the
// next cycle and is counted. One that missed its time by more than a 16th at the tempo of the
// clock its port was handed, or two periods when longer (missedItsTime(): a server that stalled)
// is counted and not played, but for a Stop and the note-off of a note the port played; the port
// then answers takeRejoined() with true, as after a rejoin, so that its sender brings the device
// in step.
//
// Input. Arriving messages go to the queue's receive() on JACK's process thread.
//
// The server going away: the listener is told, what is sent from then on is dropped, and the
// next opening of a port or reading of a list connects to a server anew. Once JACK has closed the
// lost client, what each of its output ports left going (notes sounding, a device run that no
// Stop ended) is kept for the device, and the next port opened on that device, on a later
// client, ends it at once: Stop, then the note-offs. So too when the server
// does not answer a request in time, refuses the client's activation, or, while it runs its
// cycles, does not run the client in its graph (checked at each awaitDevices(), which the
// connection watch calls every second): the window thread's waits for JACK, the system's
// destruction included, draw on one allowance of JackServerCalls::kAnswerWait, so that no action
// keeps it waiting much longer than that in all. A device that goes away and comes back under the
// same name (its client restarted) is connected again by reconnectReturnedDevices(), which the
// window thread calls when the listener hears of a new port;
// a port that goes from not connected to connected to its device, whoever connects it, answers
// takeRejoined() once with true. What the port plays reaches every connection made from it: while
// it has connections to other ports than its device (a patchbay's), everything plays; while the
// device is its only one, what its sendAt() was handed before that answer does not, nor does
// what sendAt() is handed while the port is not connected to the device.
// JACK's messages go to standard error as JACK prints them (those of a request to the server
// once it is over), but for a look for a server that does not run (each reading of a list or
// opening looks while none does), for JACK's line on a request that found its server gone, and for
// a server's refusal of the client told already: until a client opens or no server runs, later
// looks that it refuses print nothing. Each refusal told is counted (refusals()), also one whose
// opening outlived its wait, told at the next look; a refused opening leaves JACK's library able
// to open the next client (jack_lines.h). The client is not made until something needs it and is in
// JACK's graph only while a port is open, devices are awaited or a port of its has a connection
// (leaving the graph would end a patchbay's), so that JACK does not wake it every period for
// nothing; closing a port ends only the connection the program made. No JACK server is ever
// started. Lists and openings belong to the window thread; a port's send and takeRejoined() to its
// one sending thread.
class JackMidiSystem : public MidiSystem {
public:
    // How early a sender may hand a message over: far beyond the time a woken thread waits for
    // a CPU (up to several milliseconds on a busy or virtual machine), so that a message reaches
    // its ring before the JACK cycle that plays it begins.
    static constexpr int64_t kLeadNs = 10'000'000;

    explicit JackMidiSystem(int64_t leadNs = kLeadNs);
    ~JackMidiSystem() override;
    JackMidiSystem(const JackMidiSystem&) = delete;
    JackMidiSystem& operator=(const JackMidiSystem&) = delete;

    // Whether a server answers (connecting when not connected).
    bool connected();
    // Messages dropped so far for want of room (or of a server), over every connection.
    uint64_t droppedMessages() const;
    // Messages that came too late for their frame so far: played at a cycle's start, or not at all
    // when they missed their time (a server that stalled).
    uint64_t lateMessages() const;
    // Told when the server goes away, when another client's port appears, and when the graph
    // changes while a device waits for its client's activation.
    void setConnectionListener(MidiConnectionListener* listener) override;
    bool devicesConnected() override;
    void reconnectReturnedDevices() override;
    // Keeps the client in JACK's graph while on. Each call also checks that JACK still runs the
    // client (JackClient::checkRunning()).
    void awaitDevices(bool on) override;

    DeviceListing inputDevices() const override;
    DeviceListing outputDevices() const override;
    uint32_t refusals() const override;
    uint32_t deferrals() const override;

    std::unique_ptr<MidiInputConnection> openInput(const std::string& device,
                                                   MidiInputQueue& queue) override;
    std::unique_ptr<MidiOutPort> openOutPort(const std::string& device, OutRole role) override;

private:
    // One opening of a client on the requests' thread, with JACK's lines on it.
    struct Opening {
        jack_client_t* client = nullptr;
        jack_status_t status{};
        std::vector<std::string> lines;
    };

    std::shared_ptr<JackClient> client() const;
    // Prints JACK's lines on an opening when they are news, and counts a refusal that is.
    void tell(const Opening& opening, bool opened) const;
    DeviceListing devices(bool inputs) const;

    // Opened on first use, and anew once the server it spoke to has gone.
    mutable std::shared_ptr<JackClient> client_;
    // The last opening, when it outlived its wait: told at the first look after it.
    mutable std::shared_ptr<Opening> late_;
    // The last look found a server that refused the client, and JACK's lines on it were printed.
    mutable bool refusalTold_ = false;
    mutable uint32_t refusals_ = 0;
    const int64_t leadNs_;
    // Shared with the clients, whose JACK threads and requests may outlive the system.
    std::shared_ptr<JackReports> reports_ = std::make_shared<JackReports>();
    std::shared_ptr<JackServerCalls> calls_ = std::make_shared<JackServerCalls>();
    // Shared with the closings of lost clients, which may end after the system.
    const std::shared_ptr<LeftSounding> left_ = std::make_shared<LeftSounding>();
};

}  // namespace kelmora
