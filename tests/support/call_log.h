#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace kelmora::test {

// One call into a fake: its name and its arguments in order.
struct Call {
    std::string name{};
    std::vector<int32_t> args{};
    std::string text{};  // a string argument, where the call has one

    bool operator==(const Call&) const = default;
    // A failed comparison shows the calls by name, not as bytes.
    friend void PrintTo(const Call& c, std::ostream* os) {
        *os << c.name << "(";
        for (std::size_t i = 0; i < c.args.size(); ++i) *os << (i ? ", " : "") << c.args[i];
        *os << (c.text.empty() ? "" : " \"" + c.text + "\"") << ")";
    }
};

// Shared by the fakes of one test, so the order of engine, panel and window calls can be checked.
class CallLog {
public:
    void add(std::string name, std::vector<int32_t> args = {}, std::string text = {}) {
        calls_.push_back({std::move(name), std::move(args), std::move(text)});
        if (onAdd) onAdd(calls_.back());
    }
    const std::vector<Call>& calls() const { return calls_; }
    void clear() { calls_.clear(); }
    // The calls whose name is `name`, in order.
    std::vector<Call> named(const std::string& name) const;
    // The names of all calls, in order.
    std::vector<std::string> names() const;

    // Runs at each call as it is made, so a test can look at the program at that point.
    std::function<void(const Call&)> onAdd;

private:
    std::vector<Call> calls_;
};

}  // namespace kelmora::test
