/*
 * Answers queries over a CallLog's recorded calls: the calls that have one name, or every call's
 * name, both in the order the calls were recorded.
 */
#include "call_log.h"

namespace kelmora::test {

std::vector<Call> CallLog::named(const std::string& name) const {
    std::vector<Call> found;
    for (const Call& call : calls_) {
        if (call.name == name) found.push_back(call);
    }
    return found;
}

std::vector<std::string> CallLog::names() const {
    std::vector<std::string> result;
    result.reserve(calls_.size());
    for (const Call& call : calls_) result.push_back(call.name);
    return result;
}

}  // namespace kelmora::test
