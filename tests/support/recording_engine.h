/*
 * Stands in for the engine so that a test can check which calls the core makes and in what order.
 * Each override appends its name and integer arguments to the shared CallLog; the port openings
 * also append the device name. Apart from logging, SetKelmoraHwnd32 keeps the sink it is given.
 * The two port openings log first, then run the whileOpeningPort hook, then return their set
 * result through answer(), which can turn that result into 0.
 */
#pragma once

#include <functional>
#include <string>

#include "call_log.h"
#include "core/engine.h"
#include "midi/midi_system.h"
#include "midi_device_named.h"

namespace kelmora::test {

// Records every engine call with its arguments, in order. The port openings answer what the test
// sets, and with `listing` set, fail for a device not listed there, as the real engines' do.
class RecordingEngine : public Engine {
public:
    // The log is held by reference and not owned, so it must outlive the engine. TestCore declares
    // its log before its engine, so the log is destroyed last.
    explicit RecordingEngine(CallLog& log) : log_(log) {}

    // Returned by OpenMidiPort32 for a listed device. A test sets it to 0 to make the opening fail
    // even when the device is listed.
    uint8_t midiPortResult = 1;
    uint8_t syncPortResult = 1;
    // Not owned, and must stay alive while set. While it is null, every device counts as listed
    // and the set results are returned unchanged.
    const MidiSystem* listing = nullptr;
    // Runs inside each port opening, as a MIDI device that appears meanwhile would.
    std::function<void()> whileOpeningPort;
    // Null until SetKelmoraHwnd32 is called; it then keeps the sink it was given, so a test can
    // reach the core's sink directly.
    EngineMessageSink* messageSink = nullptr;

    void SetKelmoraHwnd32(EngineMessageSink* sink) override {
        messageSink = sink;
        log_.add("SetKelmoraHwnd32");
    }
    // Both arguments are logged as given, so a test can compare the exact period the core asked
    // for.
    void StartKelmoraTimer32(int32_t period, int32_t reserved) override {
        log_.add("StartKelmoraTimer32", {period, reserved});
    }
    void SetKelmoraTimerInterval32(int32_t period, int32_t reserved) override {
        log_.add("SetKelmoraTimerInterval32", {period, reserved});
    }
    void StopKelmoraTimer32() override { log_.add("StopKelmoraTimer32", {}); }
    void SetKelmoraTempo32(int32_t bpm) override { log_.add("SetKelmoraTempo32", {bpm}); }
    // The opening is logged before the hook runs, so anything the hook logs comes after it. The
    // listing is checked after the hook, so a device that the hook adds to the listing is already
    // found.
    uint8_t OpenMidiPort32(const std::string& device) override {
        log_.add("OpenMidiPort32", {}, device);
        if (whileOpeningPort) whileOpeningPort();
        return answer(midiPortResult, device);
    }
    uint8_t OpenSyncPort32(const std::string& device) override {
        log_.add("OpenSyncPort32", {}, device);
        if (whileOpeningPort) whileOpeningPort();
        return answer(syncPortResult, device);
    }
    void CloseMidiPort32() override { log_.add("CloseMidiPort32", {}); }
    void CloseSyncPort32() override { log_.add("CloseSyncPort32", {}); }
    void SetSyncOffset32(int32_t delay) override { log_.add("SetSyncOffset32", {delay}); }
    void DefineController32(int32_t knob, int32_t controller) override {
        log_.add("DefineController32", {knob, controller});
    }
    void SetController32(int32_t knob, int32_t value) override {
        log_.add("SetController32", {knob, value});
    }
    void PrepareController32(int32_t knob, int32_t value) override {
        log_.add("PrepareController32", {knob, value});
    }
    void SetCurrGroup32(int32_t m, int32_t bank) override { log_.add("SetCurrGroup32", {m, bank}); }
    void SetCurrPatt32(int32_t m, int32_t patt) override { log_.add("SetCurrPatt32", {m, patt}); }
    void SetNextGroup32(int32_t m, int32_t bank) override { log_.add("SetNextGroup32", {m, bank}); }
    void SetNextPatt32(int32_t m, int32_t patt) override { log_.add("SetNextPatt32", {m, patt}); }
    void SetCurrBarGroup32(int32_t m, int32_t bank) override {
        log_.add("SetCurrBarGroup32", {m, bank});
    }
    void SetCurrBarPatt32(int32_t m, int32_t patt) override {
        log_.add("SetCurrBarPatt32", {m, patt});
    }
    void SetNextBarGroup32(int32_t m, int32_t bank) override {
        log_.add("SetNextBarGroup32", {m, bank});
    }
    void SetNextBarPatt32(int32_t m, int32_t patt) override {
        log_.add("SetNextBarPatt32", {m, patt});
    }
    void SetSong32(int32_t flag) override { log_.add("SetSong32", {flag}); }
    void SetSongTick32(int32_t position) override { log_.add("SetSongTick32", {position}); }
    void SetModuleTick32(int32_t m, int32_t step) override {
        log_.add("SetModuleTick32", {m, step});
    }
    void Set103Note32(int32_t m, int32_t bank, int32_t patt, int32_t step, int32_t note) override {
        log_.add("Set103Note32", {m, bank, patt, step, note});
    }
    void Set103NoteOn32(int32_t m, int32_t bank, int32_t patt, int32_t step,
                        int32_t flag) override {
        log_.add("Set103NoteOn32", {m, bank, patt, step, flag});
    }
    void Set103Up32(int32_t m, int32_t bank, int32_t patt, int32_t step, int32_t flag) override {
        log_.add("Set103Up32", {m, bank, patt, step, flag});
    }
    void Set103Down32(int32_t m, int32_t bank, int32_t patt, int32_t step, int32_t flag) override {
        log_.add("Set103Down32", {m, bank, patt, step, flag});
    }
    void Set103Accent32(int32_t m, int32_t bank, int32_t patt, int32_t step,
                        int32_t flag) override {
        log_.add("Set103Accent32", {m, bank, patt, step, flag});
    }
    void Set103Loop32(int32_t m, int32_t bank, int32_t patt, int32_t loopPoint) override {
        log_.add("Set103Loop32", {m, bank, patt, loopPoint});
    }
    void Set103Patch32(int32_t m, int32_t bank, int32_t patt, int32_t program) override {
        log_.add("Set103Patch32", {m, bank, patt, program});
    }
    void Set103Chan32(int32_t m, int32_t channel) override {
        log_.add("Set103Chan32", {m, channel});
    }
    void Set103Vel32(int32_t m, int32_t velocity) override {
        log_.add("Set103Vel32", {m, velocity});
    }
    void Set103NoteOffset32(int32_t m, int32_t baseNote) override {
        log_.add("Set103NoteOffset32", {m, baseNote});
    }
    void Set109Chan32(int32_t m, int32_t channel) override {
        log_.add("Set109Chan32", {m, channel});
    }
    // Unlike the bass-line setters, this call has no unit argument, so the log entry starts with
    // the bank.
    void Set109bOn32(int32_t bank, int32_t patt, int32_t step, int32_t voice, int32_t on) override {
        log_.add("Set109bOn32", {bank, patt, step, voice, on});
    }
    void Set109DrumNote32(int32_t bank, int32_t patt, int32_t voice, int32_t note) override {
        log_.add("Set109DrumNote32", {bank, patt, voice, note});
    }
    void Set109Loop32(int32_t bank, int32_t patt, int32_t loopPoint) override {
        log_.add("Set109Loop32", {bank, patt, loopPoint});
    }

private:
    // The lookup is skipped for an empty device name and when no listing is set. For example, with
    // a listing holding only "Out A", opening "Out Z" gives 0 whatever the set result is, while
    // opening "" or "Out A" gives the set result.
    uint8_t answer(uint8_t result, const std::string& device) const {
        const bool listed =
            listing == nullptr || device.empty() || deviceNamed(*listing, device) >= 0;
        return listed ? result : 0;
    }

    // Shared with the fakes in TestCore, so the calls of all of them fall into one ordered log.
    CallLog& log_;
};

}  // namespace kelmora::test
