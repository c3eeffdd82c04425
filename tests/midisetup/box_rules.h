#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <tuple>

#include "started_core.h"

namespace kelmora::test {

// A kind of box of a setting dialog whose boxes are `Boxes`: one of its boxes, a stored value for
// it that is neither the default nor the box's lower limit, and what OK makes of the texts typed
// into it.
template <class Boxes>
struct BoxKind {
    const char* name;
    std::string* (*box)(Boxes&);
    void (*storeBefore)(MidiConfig&);
    int (*stored)(const MidiConfig&);
    int before;
    const char* kept;   // the box's text after OK when it held no number
    int five;           // what "5" stores
    int highest;        // what a huge number stores
    const char* limit;  // and the box's text then
};

// Each kind with an empty box, letters, a lone sign, a number and a huge number, through the
// dialog's opening (`open`) and its OK (`ok`).
template <class Boxes, class Open, class Ok>
void expectBoxRules(std::initializer_list<BoxKind<Boxes>> kinds, Open open, Ok ok) {
    for (const BoxKind<Boxes>& kind : kinds) {
        const std::tuple<const char*, int, std::string> rows[] = {
            {"", kind.before, kind.kept},
            {"abc", kind.before, kind.kept},
            {"-", kind.before, kind.kept},
            {"5", kind.five, "5"},
            {"99999999999999999999", kind.highest, kind.limit},
        };
        for (const auto& [typed, value, shown] : rows) {
            SCOPED_TRACE(testing::Message() << kind.name << " \"" << typed << '"');
            Started s;
            kind.storeBefore(s.config());
            Boxes boxes = open(s.config());
            *kind.box(boxes) = typed;
            ok(s.t.core, boxes);
            EXPECT_EQ(kind.stored(s.config()), value);
            EXPECT_EQ(*kind.box(boxes), shown);
        }
    }
}

}  // namespace kelmora::test
