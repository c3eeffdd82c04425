#include "midi/client_health.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace kelmora {
namespace {

constexpr uint64_t kMs = 1000;

struct Span {
    uint64_t from = 0, to = 0;
    bool has(uint64_t t) const { return t >= from && t < to; }
};

// A server and the client in its graph, in milliseconds from the client's activation: the server
// begins a cycle every `period`, and while the client is held (a client ahead of it does not
// return) every `heldPeriod` (the period again in async mode; in sync mode the server waits ten
// client timeouts for the graph), none while the server is stopped. The client runs every cycle
// begun while it is not held, and none while it is. Checks come every `checkEvery`, from
// `firstCheck` on, until `end`. The client reads its cycle's start `ranSkewUs` off the checks'
// reading of it (two computations of one time).
struct Case {
    std::string name{};
    uint64_t period = 5;
    uint64_t heldPeriod = 5;
    std::vector<Span> held{};
    Span stopped{};
    uint64_t firstCheck = 500;
    uint64_t checkEvery = 1000;
    uint64_t end = 20'000;
    bool active = true;
    int64_t ranSkewUs = 0;
    // The check that finds the client not run; none.
    std::optional<uint64_t> lostAt{};
    // Whether some check asks the server whether it is there.
    bool asks = false;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

struct Outcome {
    std::optional<uint64_t> lostAt{};
    bool asked = false;
};

Outcome run(const Case& c) {
    const auto held = [&](uint64_t t) {
        return std::ranges::any_of(c.held, [&](const Span& s) { return s.has(t); });
    };
    ClientHealth health;
    health.restart(0, 0);
    Outcome outcome;
    uint64_t began = 0;  // the server's latest cycle
    uint64_t clientCycles = 0;
    uint64_t ranUs = 0;  // when the client's last cycle began, as it read it
    uint64_t next = 0;   // the server's next cycle
    for (uint64_t check = c.firstCheck; check <= c.end && !outcome.lostAt; check += c.checkEvery) {
        for (; next <= check; next += held(next) ? c.heldPeriod : c.period) {
            if (c.stopped.has(next)) {
                next = c.stopped.to;
                if (next > check) break;
            }
            began = next;
            if (!held(next)) {
                ++clientCycles;
                ranUs = began * kMs + c.ranSkewUs;
            }
        }
        const ClientHealth::Verdict verdict = health.check({.nowUs = check * kMs,
                                                            .cycleBeganUs = began * kMs,
                                                            .periodUs = c.period * kMs,
                                                            .clientCycles = clientCycles,
                                                            .ranUs = ranUs,
                                                            .active = c.active});
        if (verdict == ClientHealth::Verdict::notRun) outcome.lostAt = check;
        outcome.asked |= verdict == ClientHealth::Verdict::askServer;
    }
    return outcome;
}

class ClientHealthChecks : public testing::TestWithParam<Case> {};

TEST_P(ClientHealthChecks, FindTheClientNotRunOnlyWhileTheServerBeginsItsCycles) {
    const Case& c = GetParam();
    const Outcome outcome = run(c);
    EXPECT_EQ(outcome.lostAt, c.lostAt);
    EXPECT_EQ(outcome.asked, c.asks);
}

// The client is held from 1 s on in most cases: the check at 2.5 s is the first that finds it
// idle (the one at 1.5 s found cycles run since 0.5 s), and its span begins at its last cycle,
// just before 1 s.
const Case kCases[] = {
    {.name = "fast_cycles_run"},
    {.name = "large_period_runs", .period = 46, .heldPeriod = 46},
    {.name = "held_at_a_fast_server", .held = {{1000, 30'000}}, .lostAt = 4500},
    {.name = "held_async_at_2048_frames",
     .period = 46,
     .heldPeriod = 46,
     .held = {{1000, 30'000}},
     .lostAt = 4500},
    // The server begins a cycle every 1.7 s: checks find one begun and none in turn.
    {.name = "held_sync_at_4096_frames",
     .period = 85,
     .heldPeriod = 1700,
     .held = {{1000, 30'000}},
     .lostAt = 4500},
    {.name = "held_sync_at_2048_frames",
     .period = 46,
     .heldPeriod = 930,
     .held = {{1000, 30'000}},
     .lostAt = 4500},
    // Every 5 s (a 500 ms client timeout): the cycle held, begun at 1 s, counts at the first check
    // that finds the client idle, the next begins at 6 s. Meanwhile the server is asked whether
    // it is there.
    {.name = "held_sync_with_a_long_timeout",
     .heldPeriod = 5000,
     .held = {{1000, 30'000}},
     .lostAt = 6500,
     .asks = true},
    // Whatever the checks' phase: here the one before the first idle check came after the cycle
    // held began.
    {.name = "held_sync_with_a_long_timeout_checked_just_after_the_held_cycle_began",
     .heldPeriod = 5000,
     .held = {{1000, 30'000}},
     .firstCheck = 1001,
     .lostAt = 6001,
     .asks = true},
    // Checks four times a second, as the tests make them: the span begins at 1 s.
    {.name = "held_checked_often",
     .held = {{1000, 30'000}},
     .firstCheck = 250,
     .checkEvery = 250,
     .lostAt = 4000},
    {.name = "held_under_3_s", .held = {{1000, 3400}}},
    {.name = "held_under_3_s_at_a_slow_sync_server",
     .period = 85,
     .heldPeriod = 1700,
     .held = {{1000, 3900}}},
    // A cycle of the client between two stalls ends the first span: neither is long enough.
    {.name = "two_stalls_with_a_cycle_between", .held = {{1000, 3000}, {3010, 5500}}, .end = 6000},
    // The server stops: no cycle begins, neither is the client run. Only its answer tells.
    {.name = "server_stopped", .stopped = {1000, 30'000}, .asks = true},
    // It stops after beginning one cycle the client is not run in: one is not two.
    {.name = "server_stopped_after_one_cycle_held",
     .heldPeriod = 5000,
     .held = {{1000, 30'000}},
     .stopped = {1001, 30'000},
     .asks = true},
    // The latest cycle the first idle checks find is the client's last, which it read a little
    // earlier than they do: the same cycle, not one begun since. Only the one held at 4 s and
    // the one at 9 s count.
    {.name = "server_stopped_after_the_clients_last_cycle_then_slow",
     .heldPeriod = 5000,
     .held = {{4000, 30'000}},
     .stopped = {1000, 4000},
     .ranSkewUs = -100,
     .lostAt = 9500,
     .asks = true},
    {.name = "out_of_the_graph", .held = {{1000, 30'000}}, .active = false},
};

INSTANTIATE_TEST_SUITE_P(Sequences, ClientHealthChecks, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& param) {
                             return param.param.name;
                         });

// A new activation counts afresh: what an earlier stretch in the graph left is not part of the
// span.
TEST(ClientHealth, AnActivationStartsTheCountAfresh) {
    ClientHealth health;
    health.restart(0, 0);
    for (uint64_t s = 1; s <= 2; ++s) {
        EXPECT_EQ(health.check({.nowUs = s * 1000 * kMs,
                                .cycleBeganUs = s * 1000 * kMs - 1,
                                .clientCycles = 0,
                                .active = true}),
                  ClientHealth::Verdict::fine);
    }
    health.restart(2500 * kMs, 0);
    EXPECT_EQ(
        health.check(
            {.nowUs = 3500 * kMs, .cycleBeganUs = 3400 * kMs, .clientCycles = 0, .active = true}),
        ClientHealth::Verdict::fine);
}

}  // namespace
}  // namespace kelmora
