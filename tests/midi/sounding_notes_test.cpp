#include "midi/sounding_notes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <vector>

namespace kelmora {
namespace {

using Bytes = std::vector<uint8_t>;

// Only the note-off of a note that was played and has not ended yet ends one: on its channel and
// key, whether a note-off or a note-on with velocity 0.
TEST(SoundingNotes, AMessageEndsOnlyANotePlayedAndStillSounding) {
    SoundingNotes notes;
    const Bytes on{0x93, 60, 100};
    const Bytes offByZero{0x93, 60, 0};
    const Bytes off{0x83, 60, 64};
    EXPECT_FALSE(notes.ends(offByZero));
    notes.played(on);
    EXPECT_TRUE(notes.ends(offByZero));
    EXPECT_TRUE(notes.ends(off));
    EXPECT_FALSE(notes.ends(Bytes{0x94, 60, 0}));
    EXPECT_FALSE(notes.ends(Bytes{0x93, 61, 0}));
    EXPECT_FALSE(notes.ends(on));
    EXPECT_FALSE(notes.ends(Bytes{0xB3, 60, 0}));
    EXPECT_FALSE(notes.ends(Bytes{0x93, 60}));
    notes.played(off);
    EXPECT_FALSE(notes.ends(offByZero));
    notes.played(on);
    notes.played(offByZero);
    EXPECT_FALSE(notes.ends(off));
}

// A Stop always ends something: the device may run on a Start the output never played. The run
// that a Start or Continue begins and a Stop ends is what is left going with the notes, and what
// ends it all goes in the order a stop sends it: Stop, then each note's note-off.
TEST(SoundingNotes, KnowsTheDevicesRunAndEndsWhatIsLeftGoing) {
    const auto endings = [](const SoundingNotes& notes) {
        std::vector<Bytes> sent;
        notes.endAll([&](std::span<const uint8_t> m) { sent.emplace_back(m.begin(), m.end()); });
        return sent;
    };
    SoundingNotes notes;
    EXPECT_TRUE(notes.ends(Bytes{0xFC}));
    EXPECT_FALSE(notes.any());
    for (const Bytes& start : {Bytes{0xFA}, Bytes{0xFB}}) {
        notes.played(start);
        EXPECT_TRUE(notes.any());
        EXPECT_EQ(endings(notes), std::vector<Bytes>{{0xFC}});
        notes.played(Bytes{0xFC});
        EXPECT_FALSE(notes.any());
    }
    notes.played(Bytes{0xF8});
    notes.played(Bytes{0xF2, 4, 0});
    EXPECT_FALSE(notes.any());

    SoundingNotes other;
    other.played(Bytes{0xFB});
    other.played(Bytes{0x99, 36, 100});
    notes.played(Bytes{0x90, 60, 100});
    notes.played(Bytes{0x99, 36, 100});
    notes.add(other);
    EXPECT_TRUE(notes.ends(Bytes{0x89, 36, 0}));
    EXPECT_EQ(endings(notes), (std::vector<Bytes>{{0xFC}, {0x80, 60, 0}, {0x89, 36, 0}}));
    notes.played(Bytes{0x80, 60, 0});
    notes.played(Bytes{0x99, 36, 0});
    notes.played(Bytes{0xFC});
    EXPECT_FALSE(notes.any());
    EXPECT_EQ(endings(notes), std::vector<Bytes>{});
}

// Endings the device may not have heard are owed again, but for what began again since.
TEST(SoundingNotes, OwesEndingsButWhatBeganAgain) {
    SoundingNotes owed;
    for (const Bytes& ending :
         {Bytes{0x80, 60, 0}, Bytes{0x99, 36, 0}, Bytes{0x91, 40, 0}, Bytes{0xFC}}) {
        owed.owe(ending);
    }
    owed.owe(Bytes{0x90, 62, 100});
    owed.owe(Bytes{0xF8});
    SoundingNotes now;
    now.played(Bytes{0x91, 40, 100});
    owed.leaveOut(now);
    std::vector<Bytes> sent;
    owed.endAll([&](std::span<const uint8_t> m) { sent.emplace_back(m.begin(), m.end()); });
    EXPECT_EQ(sent, (std::vector<Bytes>{{0xFC}, {0x80, 60, 0}, {0x89, 36, 0}}));
    now.played(Bytes{0xFB});
    owed.leaveOut(now);
    sent.clear();
    owed.endAll([&](std::span<const uint8_t> m) { sent.emplace_back(m.begin(), m.end()); });
    EXPECT_EQ(sent, (std::vector<Bytes>{{0x80, 60, 0}, {0x89, 36, 0}}));
}

}  // namespace
}  // namespace kelmora
