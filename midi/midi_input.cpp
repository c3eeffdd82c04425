/*
 * Opens an input by closing first, so at most one connection feeds the queue.
 */
#include "midi_input.h"

namespace kelmora {

bool MidiInput::open(const std::string& device) {
    close();
    connection_ = system_.openInput(device, queue_);
    return isOpen();
}

void MidiInput::close() {
    connection_.reset();
    queue_.setDelivering(false);
    queue_.clear();
}

}  // namespace kelmora
