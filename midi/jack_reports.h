#pragma once

#include <atomic>
#include <cstdint>

#include "midi_system.h"

namespace kelmora {

// What the clients of one JACK system report through: the one made now and any earlier one that
// is gone for the program (its server stopped, did not answer, or never ran it).
class JackReports {
public:
    // Returns once no thread of JACK's tells the listener it replaces any more. JACK tells of a
    // lost server on its process thread too, which must not wait: the tellers only count
    // themselves, and this waits for the count.
    void setListener(MidiConnectionListener* listener);
    // JACK's threads: no lock, no wait.
    void tell(void (MidiConnectionListener::*news)());

    std::atomic<uint64_t> dropped{0};
    std::atomic<uint64_t> late{0};

private:
    std::atomic<MidiConnectionListener*> listener_{nullptr};
    std::atomic<int> telling_{0};
};

}  // namespace kelmora
