/*
 * Spending refills the allowance by the time since the last wait ended, capped at full, and on
 * destruction subtracts the wait's length, never going below zero.
 */
#include "wait_allowance.h"

#include <algorithm>

namespace kelmora {

WaitAllowance::Spending::Spending(WaitAllowance& allowance)
    : allowance_(allowance), start_(Clock::now()) {
    WaitAllowance& a = allowance_;
    a.left_ = std::min(a.full_, a.left_ + (start_ - a.lastEnd_));
}

WaitAllowance::Spending::~Spending() {
    WaitAllowance& a = allowance_;
    a.lastEnd_ = Clock::now();
    a.left_ -= std::min(a.left_, a.lastEnd_ - start_);
}

}  // namespace kelmora
