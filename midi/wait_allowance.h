#pragma once

#include <algorithm>
#include <chrono>

namespace kelmora {

// What one thread may still wait for something outside the program: `full` at most, which each
// wait spends and time not spent waiting gives back. However many waits an action makes (a round
// of openings, the program's end), together they keep the thread about `full` at most, while a
// wait after a pause has all of it.
class WaitAllowance {
public:
    using Clock = std::chrono::steady_clock;

    explicit WaitAllowance(Clock::duration full) : full_(full), left_(full) {}

    // Runs `wait` with how long it may wait: `wanted`, or what is left when that is less.
    template <typename Wait>
    auto spend(Clock::duration wanted, Wait wait) {
        const Spending spending(*this);
        return wait(std::min(wanted, left_));
    }

private:
    class Spending {
    public:
        explicit Spending(WaitAllowance& allowance);
        ~Spending();
        Spending(const Spending&) = delete;
        Spending& operator=(const Spending&) = delete;

    private:
        WaitAllowance& allowance_;
        Clock::time_point start_;
    };

    Clock::duration full_;
    Clock::duration left_;
    Clock::time_point lastEnd_{};  // of the last wait
};

}  // namespace kelmora
