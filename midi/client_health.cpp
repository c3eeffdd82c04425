#include "client_health.h"

namespace kelmora {

void ClientHealth::restart(uint64_t nowUs, uint64_t clientCycles) {
    *this = {};
    checkedAtUs_ = nowUs;
    clientCycles_ = clientCycles;
}

ClientHealth::Verdict ClientHealth::check(const Reading& reading) {
    const bool serverBegan = reading.cycleBeganUs > checkedAtUs_;
    if (!reading.active || reading.clientCycles != clientCycles_) {
        idle_.reset();
    } else {
        // It has run no cycle since the last check at least.
        if (!idle_) idle_ = Idle{.sinceUs = checkedAtUs_};
        if (serverBegan) ++idle_->serverCycles;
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
