/*
 * Tries the ALSA sequencer unless JACK is wanted, and keeps it when it answers or was asked for;
 * otherwise uses JackMidiSystem.
 */
#include "system_choice.h"

#include "jack_system.h"

namespace kelmora {

std::unique_ptr<MidiSystem> openMidiSystem(std::optional<MidiApi> wanted) {
    if (wanted != MidiApi::jack) {
        auto alsa = std::make_unique<RtMidiSystem>(MidiApi::alsa);
        if (alsa->api() || wanted == MidiApi::alsa) return alsa;
    }
    return std::make_unique<JackMidiSystem>();
}

}  // namespace kelmora
