#pragma once

#include <array>
#include <cstdint>

// The performance record and its parts. Field order and widths are those of the stored form
// (see record_bytes.h); flags are int16 holding -1 for true and 0 for false.

namespace kelmora {

constexpr int16_t kTrue = -1;
constexpr int16_t kFalse = 0;

constexpr int kModules = 3;    // 0 = 103A, 1 = 103B, 2 = 109
constexpr int kPatterns = 32;  // per module: index 8 * bank + pattern
constexpr int kSteps = 16;
constexpr int kDrumLanes = 8;  // lane 7 is the accent lane
constexpr int kDrumVoices = 7;
constexpr int kKnobs = 20;
constexpr int kPhraseSlots = 128;

constexpr int patternIndex(int bank, int patt) {
    return 8 * bank + patt;
}

struct Step103 {
    int16_t note = 0;  // semitone 0..12 above the module's base note
    int16_t noteOn = kFalse;
    int16_t up = kFalse;
    int16_t down = kFalse;
    int16_t spare = 0;
    int16_t accent = kFalse;
};

struct Pattern103 {
    std::array<Step103, kSteps> step{};
    int16_t loopPoint = 0;  // last step; length = loopPoint + 1
    int16_t patch = 0;      // program at pattern start, -1 = none
};

struct Module103 {
    std::array<Pattern103, kPatterns> pattern{};
    uint8_t noteOffset = 0;
    uint8_t velocity = 0;
    uint8_t channel = 0;
    std::array<uint8_t, 2> spare1{};
    uint8_t lastNote = 0;
    uint8_t currBank = 0;
    uint8_t currPatt = 0;
    uint8_t nextBank = 0;
    uint8_t nextPatt = 0;
    uint8_t editStep = 0;
    std::array<uint8_t, 3> spare2{};
    int16_t lastPatch = 0;
};

struct Step109 {
    std::array<uint8_t, kDrumLanes> bOn{};  // 255 = hit, 0 = none
};

struct Pattern109 {
    std::array<Step109, kSteps> step{};
    std::array<int16_t, kDrumLanes> drumNote{};
    int16_t loopPoint = 0;
    int16_t spare = 0;
};

struct Module109 {
    std::array<Pattern109, kPatterns> pattern{};
    uint8_t channel = 0;
    std::array<uint8_t, 2> spare1{};
    std::array<uint8_t, kDrumLanes> lastDrumNote{};
    std::array<uint8_t, 2> spare2{};
    uint8_t currBank = 0;
    uint8_t currPatt = 0;
    uint8_t nextBank = 0;
    uint8_t nextPatt = 0;
    uint8_t spare3 = 0;
    uint8_t selDrum = 0;
};

struct PhraseSlot {
    std::array<int16_t, kModules> bank{};  // -1 = module not stored
    std::array<int16_t, kModules> patt{};
    int16_t used = kFalse;
};

struct PerfRecord {
    int32_t formatMark = 0;
    std::array<uint8_t, 4> tag{};
    std::array<uint8_t, 37> spare1{};
    std::array<Module103, 2> m103{};
    Module109 m109{};
    std::array<int16_t, kKnobs> knobValue{};
    std::array<uint8_t, 8> spare2{};
    int16_t dragStartY = 0;
    int16_t dragStartValue = 0;
    int16_t tempoChanged = kFalse;
    std::array<uint8_t, 6> spare3{};
    int16_t tempo = 0;
    std::array<PhraseSlot, kPhraseSlots> phraseMem{};
    int16_t learnMode = kFalse;
};

}  // namespace kelmora
