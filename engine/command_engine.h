#pragma once

#include <string>
#include <vector>

#include "core/engine.h"
#include "engine_command.h"

// An Engine whose calls become EngineCommands handed to submit(), in call order. Where
// notifications go and the port calls are left to the engine built on it: only it knows what
// a port is.

namespace kelmora {

class CommandEngine : public Engine {
public:
    void StartKelmoraTimer32(int32_t period, int32_t reserved) override;
    void SetKelmoraTimerInterval32(int32_t period, int32_t reserved) override;
    void StopKelmoraTimer32() override;
    void SetKelmoraTempo32(int32_t bpm) override;
    void SetSyncOffset32(int32_t delay) override;

    void DefineController32(int32_t knob, int32_t controller) override;
    void SetController32(int32_t knob, int32_t value) override;
    void PrepareController32(int32_t knob, int32_t value) override;

    void SetCurrGroup32(int32_t m, int32_t bank) override;
    void SetCurrPatt32(int32_t m, int32_t patt) override;
    void SetNextGroup32(int32_t m, int32_t bank) override;
    void SetNextPatt32(int32_t m, int32_t patt) override;
    void SetCurrBarGroup32(int32_t m, int32_t bank) override;
    void SetCurrBarPatt32(int32_t m, int32_t patt) override;
    void SetNextBarGroup32(int32_t m, int32_t bank) override;
    void SetNextBarPatt32(int32_t m, int32_t patt) override;
    void SetSong32(int32_t flag) override;
    void SetSongTick32(int32_t position) override;
    void SetModuleTick32(int32_t m, int32_t step) override;

    void Set103Note32(int32_t m, int32_t bank, int32_t patt, int32_t step, int32_t note) override;
    void Set103NoteOn32(int32_t m, int32_t bank, int32_t patt, int32_t step, int32_t flag) override;
    void Set103Up32(int32_t m, int32_t bank, int32_t patt, int32_t step, int32_t flag) override;
    void Set103Down32(int32_t m, int32_t bank, int32_t patt, int32_t step, int32_t flag) override;
    void Set103Accent32(int32_t m, int32_t bank, int32_t patt, int32_t step, int32_t flag) override;
    void Set103Loop32(int32_t m, int32_t bank, int32_t patt, int32_t loopPoint) override;
    void Set103Patch32(int32_t m, int32_t bank, int32_t patt, int32_t program) override;
    void Set103Chan32(int32_t m, int32_t channel) override;
    void Set103Vel32(int32_t m, int32_t velocity) override;
    void Set103NoteOffset32(int32_t m, int32_t baseNote) override;

    void Set109Chan32(int32_t m, int32_t channel) override;
    void Set109bOn32(int32_t bank, int32_t patt, int32_t step, int32_t voice, int32_t on) override;
    void Set109DrumNote32(int32_t bank, int32_t patt, int32_t voice, int32_t note) override;
    void Set109Loop32(int32_t bank, int32_t patt, int32_t loopPoint) override;

protected:
    virtual void submit(const EngineCommand& command) = 0;
    // The engine core tells the ports' devices apart by number: one number for each device name
    // (in the order first seen), so that two ports opened to one name are one device; -1 for no
    // name.
    int32_t deviceNumber(const std::string& name);

private:
    void send(EngineOp op, int32_t a0 = 0, int32_t a1 = 0, int32_t a2 = 0, int32_t a3 = 0,
              int32_t a4 = 0) {
        submit({op, {a0, a1, a2, a3, a4}});
    }

    std::vector<std::string> deviceNames_;
};

}  // namespace kelmora
