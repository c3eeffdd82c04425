#pragma once

#include <string>

namespace kelmora {

// The copyright notice in the conductor track of every MIDI file this program writes.
std::string copyrightNotice();

}  // namespace kelmora
