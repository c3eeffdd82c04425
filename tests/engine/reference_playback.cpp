/*
 * Drives the engine core directly for a fixed number of ticks and captures everything it emits,
 * then offers helpers that inspect the captured byte lists. A Recorder serves as both the MIDI
 * sink and the message sink, sorting port output into the Playback's seq and sync lists and
 * keeping every posted engine message. referencePlayback opens the ports, runs setUp, then starts,
 * ticks and stops in that order.
 */
#include "reference_playback.h"

#include <algorithm>

#include "engine/direct_engine.h"

namespace kelmora::test {
namespace {

class Recorder : public EngineMidiSink, public EngineMessageSink {
public:
    explicit Recorder(Playback& playback) : playback_(playback) {}

    // Anything not sent to the sequencer port lands in sync, and only the first message.size bytes
    // are copied.
    void midiMessage(EnginePort port, const MidiMessage& message) override {
        (port == EnginePort::Sequencer ? playback_.seq : playback_.sync)
            .emplace_back(message.bytes.begin(), message.bytes.begin() + message.size);
    }
    void engineMessage(const EngineMessage& message) override {
        playback_.messages.push_back(message);
    }

private:
    Playback& playback_;
};

}  // namespace

Playback referencePlayback(const std::string& seqDevice, const std::string& syncDevice,
                           const std::function<void(Engine&)>& setUp, int ticks) {
    Playback playback;
    Recorder recorder(playback);
    DirectEngine engine(recorder);
    engine.SetKelmoraHwnd32(&recorder);
    engine.OpenSyncPort32(syncDevice);
    engine.OpenMidiPort32(seqDevice);
    setUp(engine);
    engine.StartKelmoraTimer32(0, 0);
    // The engine advances only through these explicit tick() calls between start and stop, so zero
    // ticks records just what start and stop emit.
    for (int i = 0; i < ticks; ++i) engine.tick();
    engine.StopKelmoraTimer32();
    // Without a port nothing goes out: the direct engine does not know about ports.
    if (seqDevice.empty()) playback.seq.clear();
    if (syncDevice.empty()) playback.sync.clear();
    return playback;
}

int clockCount(const std::vector<MessageBytes>& sent) {
    return static_cast<int>(std::ranges::count_if(
        sent, [](const MessageBytes& m) { return !m.empty() && m[0] == 0xF8; }));
}

std::set<std::pair<int, int>> leftSounding(const std::vector<MessageBytes>& heard) {
    std::set<std::pair<int, int>> sounding;
    for (const MessageBytes& m : heard) {
        // Masking the status with 0xE0 leaves 0x80 for both note-off (0x8n) and note-on (0x9n), so
        // only 3-byte note messages pass.
        if (m.size() != 3 || (m[0] & 0xE0) != 0x80) continue;
        const std::pair<int, int> note{m[0] & 0x0F, m[1]};
        // A note-on with velocity 0 ends the note, as in MIDI: 0x91 0x24 0x00 erases channel 1,
        // key 36, and erasing a key that is not sounding changes nothing.
        if ((m[0] & 0xF0) == 0x90 && m[2] != 0) {
            sounding.insert(note);
        } else {
            sounding.erase(note);
        }
    }
    return sounding;
}

}  // namespace kelmora::test
