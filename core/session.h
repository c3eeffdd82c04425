#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "knob_automation.h"
#include "midi_config.h"
#include "perf_record.h"
#include "song_store.h"

namespace kelmora {

// The program's data: one instance, handed by reference to whoever reads or changes it.
// Everything starts zero, false or empty; loadPanel gives it its defaults.
struct Session {
    PerfRecord perfRecord{};
    PerfRecord editSnapshot{};  // the pattern-mode record kept while song mode is on
    MidiConfig midiConfig{};

    int16_t editSel = 0;  // module edited on the panel
    bool bDirty = false;
    std::string fileName;

    // Pattern copy buffer.
    Pattern103 clip103{};
    Pattern109 clip109{};
    bool bClipEmpty = false;
    bool bClipIs109 = false;
    std::array<uint8_t, kDrumLanes> clipKnobs{};

    bool bPlaying = false;
    bool bSongMode = false;
    std::array<int16_t, kModules> moduleStep{};  // as last reported by the engine
    std::array<int32_t, kModules> stepLatch{};   // module steps of the offline renderers
    std::array<std::string, kKnobs> knobLabel{};
    int32_t drawBudget = 0;  // ms of a tick's work after which screen updates are skipped

    SongStore song;
    KnobAutomation automation;
};

}  // namespace kelmora
