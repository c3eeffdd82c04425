#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "wait_allowance.h"

namespace kelmora {

// Runs the requests to a JACK server on a thread of their own, one at a time in the order they
// were made, so that a server that does not answer (stopped, hung, or one that lost track of the
// client) keeps no caller waiting long: JACK's requests wait for the server's answer without end.
// The caller, the window thread, waits for JACK from one allowance (allowance()) of kAnswerWait,
// which its waits for the client's cycles draw on too: one action keeps it about a second at
// most, however many requests it makes. A request left unanswered goes on waiting on that
// thread, and those made after it are queued behind it without waiting at all, until it returns.
class JackServerCalls {
public:
    static constexpr std::chrono::milliseconds kAnswerWait{1000};

    JackServerCalls();
    // Waits as a request does for what is queued, then leaves the thread to finish it.
    ~JackServerCalls();
    JackServerCalls(const JackServerCalls&) = delete;
    JackServerCalls& operator=(const JackServerCalls&) = delete;

    // The request's result; nothing when it was not answered in time.
    template <typename R>
    std::optional<R> ask(std::function<R()> request) {
        auto answer = std::make_shared<std::optional<R>>();
        post([answer, request = std::move(request), queue = queue_.get()] {
            R result = request();
            const std::lock_guard lock(queue->mutex);
            *answer = std::move(result);
            queue->answered.notify_all();
        });
        std::unique_lock lock(queue_->mutex);
        const auto answered = [&](WaitAllowance::Clock::duration bound) {
            return queue_->answered.wait_for(lock, bound, [&] { return answer->has_value(); });
        };
        if (queue_->jammed || !allowance_.spend(kAnswerWait, answered)) {
            queue_->jammed = true;
            return std::nullopt;
        }
        return std::move(*answer);
    }
    // Queued, not waited for.
    void post(std::function<void()> request);
    // Whether a request outlived its wait and has not returned yet.
    bool jammed() const;
    // The caller's, for every wait of its for JACK.
    WaitAllowance& allowance() { return allowance_; }

private:
    struct Queue {
        std::mutex mutex;
        std::condition_variable posted;
        std::condition_variable answered;  // also when the queue has run dry
        std::deque<std::function<void()>> requests;
        bool running = false;
        bool jammed = false;  // a request outlived its wait and has not returned yet
        bool stop = false;
    };
    static void work(const std::shared_ptr<Queue>& queue);

    WaitAllowance allowance_{kAnswerWait};
    std::shared_ptr<Queue> queue_;
    std::thread worker_;
};

}  // namespace kelmora
