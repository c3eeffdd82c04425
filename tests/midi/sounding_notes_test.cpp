#include "midi/sounding_notes.h"

#include <gtest/gtest.h>

#include <cstdint>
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

}  // namespace
}  // namespace kelmora
