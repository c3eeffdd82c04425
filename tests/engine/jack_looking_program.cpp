// The program's MIDI system alone in a process, for tests that stop it: looks for its device
// (argv[1]) once a second, as the connection watch does, and once the port opens sends a note
// through it at each look, until it is ended.
//
// JACK's library logs (under a verbose server) go to an info function that lingers, as a busy
// machine may, on each step of the notification thread's answer to a notification that a client
// is there (it holds a lock of the library meanwhile), and on the library's stopping of that
// thread: a process stopped by a test while its opening waits for the server, and continued, has
// its notification thread answering when the refused opening stops it.

#include <jack/jack.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>

#include "midi/jack_system.h"

namespace {

void lingerOnAnswers(const char* text) {
    if (std::strstr(text, "JackClient::AddClient") != nullptr ||
        std::strstr(text, "::Connect name = ") != nullptr ||
        std::strstr(text, "JackSocketClientChannel::Stop") != nullptr) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    jack_set_info_function(&lingerOnAnswers);
    // JACK's library logs only once a client of the process has opened.
    jack_client_t* first = jack_client_open("first", JackNoStartServer, nullptr);
    if (first == nullptr) return 1;
    jack_client_close(first);
    kelmora::JackMidiSystem midi;
    std::unique_ptr<kelmora::MidiOutPort> port;
    const uint8_t note[] = {0x90, 60, 100};
    for (;;) {
        if (port == nullptr) port = midi.openOutPort(argv[1], kelmora::OutRole::sequencer);
        if (port != nullptr) port->send(note);
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
}
