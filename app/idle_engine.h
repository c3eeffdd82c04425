/*
 * Stands in for the engine with every call doing nothing. No timer runs, no tempo is kept, no port
 * opens and no pattern, song or controller state is stored, so the rest of the program runs
 * without MIDI.
 */
#pragma once

#include "core/engine.h"

// An engine that does nothing and opens no port. The real-time engine replaces it when it is
// built.
class IdleEngine : public kelmora::Engine {
public:
    // Keeps no sink, so no engine message ever reaches the window.
    void SetKelmoraHwnd32(kelmora::EngineMessageSink*) override {}

    // The clock never starts, so no tick advances playback and no clock message goes out.
    void StartKelmoraTimer32(int32_t, int32_t) override {}
    void SetKelmoraTimerInterval32(int32_t, int32_t) override {}
    void StopKelmoraTimer32() override {}
    void SetKelmoraTempo32(int32_t) override {}

    // Returns 0, which callers read as no port opened, for any device index; the close and offset
    // calls below then have nothing to act on.
    uint8_t OpenMidiPort32(int32_t) override { return 0; }
    uint8_t OpenSyncPort32(int32_t) override { return 0; }
    void CloseMidiPort32() override {}
    void CloseSyncPort32() override {}
    void SetSyncOffset32(int32_t) override {}

    // Controller values are dropped, not held for a later open.
    void DefineController32(int32_t, int32_t) override {}
    void SetController32(int32_t, int32_t) override {}
    void PrepareController32(int32_t, int32_t) override {}

    // Group, pattern, bar and song positions are discarded as they are set.
    void SetCurrGroup32(int32_t, int32_t) override {}
    void SetCurrPatt32(int32_t, int32_t) override {}
    void SetNextGroup32(int32_t, int32_t) override {}
    void SetNextPatt32(int32_t, int32_t) override {}
    void SetCurrBarGroup32(int32_t, int32_t) override {}
    void SetCurrBarPatt32(int32_t, int32_t) override {}
    void SetNextBarGroup32(int32_t, int32_t) override {}
    void SetNextBarPatt32(int32_t, int32_t) override {}
    void SetSong32(int32_t) override {}
    void SetSongTick32(int32_t) override {}
    void SetModuleTick32(int32_t, int32_t) override {}

    // Every bass-line module step edit is discarded.
    void Set103Note32(int32_t, int32_t, int32_t, int32_t, int32_t) override {}
    void Set103NoteOn32(int32_t, int32_t, int32_t, int32_t, int32_t) override {}
    void Set103Up32(int32_t, int32_t, int32_t, int32_t, int32_t) override {}
    void Set103Down32(int32_t, int32_t, int32_t, int32_t, int32_t) override {}
    void Set103Accent32(int32_t, int32_t, int32_t, int32_t, int32_t) override {}
    void Set103Loop32(int32_t, int32_t, int32_t, int32_t) override {}
    void Set103Patch32(int32_t, int32_t, int32_t, int32_t) override {}
    void Set103Chan32(int32_t, int32_t) override {}
    void Set103Vel32(int32_t, int32_t) override {}
    void Set103NoteOffset32(int32_t, int32_t) override {}

    void Set109Chan32(int32_t, int32_t) override {}
    void Set109bOn32(int32_t, int32_t, int32_t, int32_t, int32_t) override {}
    void Set109DrumNote32(int32_t, int32_t, int32_t, int32_t) override {}
    void Set109Loop32(int32_t, int32_t, int32_t) override {}
};
