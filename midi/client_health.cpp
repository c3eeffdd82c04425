#include "client_health.h"

#include <algorithm>

namespace kelmora {

void ClientHealth::restart(uint64_t nowUs, uint64_t clientCycles) {
    *this = {};
    restartedAtUs_ = nowUs;
    checkedAtUs_ = nowUs;
    clientCycles_ = clientCycles;
}

ClientHealth::Verdict ClientHealth::check(const Reading& reading) {
    const bool serverBegan = reading.cycleBeganUs > checkedAtUs_;
    if (!reading.active || reading.clientCycles != clientCycles_) {
        idle_.reset();
    } else {
        // It has run no cycle since the last check at least: idle since its last cycle, or since
        // the activation if it ran none in it.
        if (!idle_) {
            const uint64_t ranUs = std::max(reading.ranUs, restartedAtUs_);
            idle_ = Idle{.sinceUs = ranUs, .seenUs = ranUs};
        }
        if (reading.cycleBeganUs > idle_->seenUs + reading.periodUs / 2) {
            ++idle_->serverCycles;
            idle_->seenUs = reading.cycleBeganUs;
        }
    }
    checkedAtUs_ = reading.nowUs;
    clientCycles_ = reading.clientCycles;
    if (idle_ && idle_->serverCycles >= kUnrunServerCycles &&
        reading.nowUs - idle_->sinceUs >= kUnrunUs) {
        return Verdict::notRun;
    }
    if (serverBegan) {
        frozenChecks_ = 0;
    } else if (++frozenChecks_ >= kFrozenChecks) {
        frozenChecks_ = 0;
        return Verdict::askServer;
    }
    return Verdict::fine;
}

}  // namespace kelmora
