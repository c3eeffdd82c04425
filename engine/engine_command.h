#pragma once

#include <array>
#include <cstdint>

// One engine call as plain data, so that a real-time wrapper can queue it and the core can apply
// it between two ticks. Arguments are those of the kelmora::Engine function of the same name, in
// order. SetKelmoraHwnd32 has no command: where notifications go is the wrapper's matter.

namespace kelmora {

enum class EngineOp : uint8_t {
    StartKelmoraTimer32,
    SetKelmoraTimerInterval32,
    StopKelmoraTimer32,
    SetKelmoraTempo32,
    OpenMidiPort32,
    OpenSyncPort32,
    CloseMidiPort32,
    CloseSyncPort32,
    SetSyncOffset32,
    DefineController32,
    SetController32,
    PrepareController32,
    SetCurrGroup32,
    SetCurrPatt32,
    SetNextGroup32,
    SetNextPatt32,
    SetCurrBarGroup32,
    SetCurrBarPatt32,
    SetNextBarGroup32,
    SetNextBarPatt32,
    SetSong32,
    SetSongTick32,
    SetModuleTick32,
    Set103Note32,
    Set103NoteOn32,
    Set103Up32,
    Set103Down32,
    Set103Accent32,
    Set103Loop32,
    Set103Patch32,
    Set103Chan32,
    Set103Vel32,
    Set103NoteOffset32,
    Set109Chan32,
    Set109bOn32,
    Set109DrumNote32,
    Set109Loop32,
};

struct EngineCommand {
    EngineOp op;
    std::array<int32_t, 5> arg{};
};

}  // namespace kelmora
