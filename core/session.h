#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "clipboards.h"
#include "knob_automation.h"
#include "midi_config.h"
#include "perf_record.h"
#include "random_numbers.h"
#include "song_store.h"

namespace kelmora {

// The program's data: one instance, handed by reference to whoever reads or changes it.
// Everything starts zero, false or empty; loadPanel gives it its defaults.
struct Session {
    PerfRecord perfRecord{};
    PerfRecord editSnapshot{};  // the pattern-mode record kept while song mode is on
    MidiConfig midiConfig{};
    // The devices "kelmora.cfg" holds: those it was read with, or MIDI Setup's OK stored since.
    // midiConfig's are the run's, which a start with fewer devices limits for the run only.
    MidiDeviceNumbers storedMidiDevices;
    // The device lists as last read, which MIDI Setup shows. Once kept (keepDeviceLists: a start
    // that listed a device, the first later look that listed every chosen device, Play, or MIDI
    // Setup's OK with an entry chosen) they are the run's: the device indexes are positions in
    // them, and each device is opened by its name there, wherever the MIDI system lists it now.
    // Until then no index names a device. Lists kept before they listed every chosen position
    // grow: each look merges the devices that appeared into their places in the MIDI system's
    // order (a position naming a device moves with it), until every chosen position is listed.
    std::vector<std::string> midiInNames;
    std::vector<std::string> midiOutNames;
    bool midiListsKept = false;
    bool midiListsGrow = false;
    // The chosen MIDI devices (kSyncDeviceBit, kOutDeviceBit, kInDeviceBit) that did not open at
    // the last opening or have been lost since, each told to the user once: the next Play opens the
    // devices again first, and one whose port appears is opened at once.
    uint8_t midiUnopened = 0;
    // The MIDI system's refusals of the program (MidiOutputControl::refusals) as the last opening
    // found them: one since is a failure of its own, told even for devices told of before.
    uint32_t midiRefusalsSeen = 0;
    // The same for the MIDI system's deferrals (MidiOutputControl::deferrals): an opening put off
    // since fails quietly, and the connection watch tries its devices again.
    uint32_t midiDeferralsSeen = 0;
    // Losses of the MIDI connection told to the user so far: a Play that was starting meanwhile
    // does not start.
    uint32_t midiLosses = 0;
    // The program's end has begun (beginProgramEnd): nothing it learns of MIDI stops it.
    bool ending = false;

    int16_t editSel = 0;  // module edited on the panel
    bool bDirty = false;
    std::string fileName;

    // Pattern copy buffer.
    Pattern103 clip103{};
    Pattern109 clip109{};
    bool bClipEmpty = false;
    bool bClipIs109 = false;
    std::array<uint8_t, kDrumLanes> clipKnobs{};
    SongCopyBuffer songClip;
    KnobClipboard knobClip;

    bool bPlaying = false;
    bool bSongMode = false;
    std::array<int16_t, kModules> moduleStep{};  // as last reported by the engine
    std::array<int32_t, kModules> stepLatch{};   // module steps of the offline renderers
    std::array<std::string, kKnobs> knobLabel{};
    int32_t drawBudget = 0;   // ms of a tick's work after which screen updates are skipped
    bool bClockUsed = false;  // a tick is being processed
    // StopPlay was asked for during a tick, which ends with it.
    bool bStopAfterTick = false;
    // Knob redraws a tick skipped for the draw budget, still to be done.
    std::array<bool, kKnobs> knobRedrawPending{};

    int16_t curInterval = 0;  // ms per 16th step of the running engine clock, 0 = stopped
    uint32_t clockRuns = 0;   // clock starts so far; the engine numbers its runs alike
    uint32_t liveRun = 0;     // the run whose step messages count, 0 = none
    std::array<int16_t, 2> slideNote{};  // per 103 module, a note held over by a slide, 0 = none

    SongStore song;
    KnobAutomation automation;
    RandomNumbers randomNumbers;
};

}  // namespace kelmora
