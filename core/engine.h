#pragma once

#include <cstdint>
#include <string>

#include "engine_messages.h"

// The playback engine as the core sees it. Every call is a command; apart from the port
// openings nothing answers, and the engine talks back only through EngineMessageSink.
// m = module 0..2 (0..1 for the 103 calls), bank 0..3, patt 0..7, step 0..15, voice 0..7
// (7 = accent); flags are -1 or 0.

namespace kelmora {

class Engine {
public:
    virtual ~Engine() = default;

    // Where notifications go.
    virtual void SetKelmoraHwnd32(EngineMessageSink* sink) = 0;

    // period = (ms per 16th step) \ 6; the second argument is always 0.
    virtual void StartKelmoraTimer32(int32_t period, int32_t reserved) = 0;
    virtual void SetKelmoraTimerInterval32(int32_t period, int32_t reserved) = 0;
    virtual void StopKelmoraTimer32() = 0;
    // The tempo in BPM; the clock follows it exactly instead of the rounded period above.
    virtual void SetKelmoraTempo32(int32_t bpm) = 0;

    // The device's name, empty = none; non-zero when the port opened. Two ports opened to the
    // same name are one device, which gets the clock once.
    virtual uint8_t OpenMidiPort32(const std::string& device) = 0;
    virtual uint8_t OpenSyncPort32(const std::string& device) = 0;
    virtual void CloseMidiPort32() = 0;
    virtual void CloseSyncPort32() = 0;
    virtual void SetSyncOffset32(int32_t delay) = 0;  // -4..+4

    virtual void DefineController32(int32_t knob, int32_t controller) = 0;  // -1 = none
    virtual void SetController32(int32_t knob, int32_t value) = 0;          // sent now
    virtual void PrepareController32(int32_t knob, int32_t value) = 0;      // for the coming step

    virtual void SetCurrGroup32(int32_t m, int32_t bank) = 0;
    virtual void SetCurrPatt32(int32_t m, int32_t patt) = 0;
    virtual void SetNextGroup32(int32_t m, int32_t bank) = 0;
    virtual void SetNextPatt32(int32_t m, int32_t patt) = 0;
    virtual void SetCurrBarGroup32(int32_t m, int32_t bank) = 0;
    virtual void SetCurrBarPatt32(int32_t m, int32_t patt) = 0;
    virtual void SetNextBarGroup32(int32_t m, int32_t bank) = 0;
    virtual void SetNextBarPatt32(int32_t m, int32_t patt) = 0;
    virtual void SetSong32(int32_t flag) = 0;
    virtual void SetSongTick32(int32_t position) = 0;  // 0..15999
    virtual void SetModuleTick32(int32_t m, int32_t step) = 0;

    virtual void Set103Note32(int32_t m, int32_t bank, int32_t patt, int32_t step,
                              int32_t note) = 0;
    virtual void Set103NoteOn32(int32_t m, int32_t bank, int32_t patt, int32_t step,
                                int32_t flag) = 0;
    virtual void Set103Up32(int32_t m, int32_t bank, int32_t patt, int32_t step, int32_t flag) = 0;
    virtual void Set103Down32(int32_t m, int32_t bank, int32_t patt, int32_t step,
                              int32_t flag) = 0;
    virtual void Set103Accent32(int32_t m, int32_t bank, int32_t patt, int32_t step,
                                int32_t flag) = 0;
    virtual void Set103Loop32(int32_t m, int32_t bank, int32_t patt, int32_t loopPoint) = 0;
    virtual void Set103Patch32(int32_t m, int32_t bank, int32_t patt, int32_t program) = 0;
    virtual void Set103Chan32(int32_t m, int32_t channel) = 0;
    virtual void Set103Vel32(int32_t m, int32_t velocity) = 0;
    virtual void Set103NoteOffset32(int32_t m, int32_t baseNote) = 0;

    virtual void Set109Chan32(int32_t m, int32_t channel) = 0;  // m is always 2
    virtual void Set109bOn32(int32_t bank, int32_t patt, int32_t step, int32_t voice,
                             int32_t on) = 0;
    virtual void Set109DrumNote32(int32_t bank, int32_t patt, int32_t voice, int32_t note) = 0;
    virtual void Set109Loop32(int32_t bank, int32_t patt, int32_t loopPoint) = 0;
};

}  // namespace kelmora
