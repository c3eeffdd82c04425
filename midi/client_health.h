#pragma once

#include <cstdint>
#include <optional>

namespace kelmora {

// Whether the server runs a client, from what a check about once a second reads of JACK: the
// time, when the server began its latest cycle, how many cycles the client has run and when the
// last of them began. Times are microseconds on JACK's clock. Free of JACK, so that sequences of
// checks can be tried without a server.
//
// A client that ran no cycle since the last check is idle. The idle span begins at the client's
// last cycle and counts the cycles the server began since as the distinct cycle starts the checks
// see later than that (at least that many began: one check cannot tell how many), so the cycle
// held up counts at the first check that finds the client idle; only a cycle of the client, or its
// leaving the graph, ends the span. A server that begins its cycles slowly (in sync mode, one
// every ten client timeouts while a client does not return) has checks that find none begun
// between checks that do, which neither end the span nor stop the count.
class ClientHealth {
public:
    struct Reading {
        uint64_t nowUs = 0;
        uint64_t cycleBeganUs = 0;  // the server's latest cycle
        uint64_t periodUs = 0;
        uint64_t clientCycles = 0;
        // When the client's last cycle began, as the client read it: a start read within half a
        // period of it is that cycle.
        uint64_t ranUs = 0;
        bool active = false;  // the client is in the graph
    };
    enum class Verdict {
        fine,
        // Idle for kUnrunUs at least while the server began kUnrunServerCycles: the server does
        // not run it. A client ahead of it that stalls for less (a host loading a plugin) only
        // holds it up.
        notRun,
        // The server began no cycle over kFrozenChecks checks in a row: whether it is still
        // there only its answer tells.
        askServer,
    };

    static constexpr uint64_t kUnrunUs = 3'000'000;
    static constexpr int kUnrunServerCycles = 2;
    static constexpr int kFrozenChecks = 2;

    // Counts afresh from now: the client ran no cycle before (its activation).
    void restart(uint64_t nowUs, uint64_t clientCycles);
    Verdict check(const Reading& reading);

private:
    struct Idle {
        uint64_t sinceUs = 0;  // the client's last cycle began
        uint64_t seenUs = 0;   // the latest cycle start counted
        int serverCycles = 0;  // at least this many began since sinceUs
    };

    uint64_t restartedAtUs_ = 0;
    uint64_t checkedAtUs_ = 0;
    uint64_t clientCycles_ = 0;
    std::optional<Idle> idle_;
    int frozenChecks_ = 0;  // checks in a row that found the server had begun no cycle
};

}  // namespace kelmora
