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
// thread; those asked after it are skipped until it returns, but by a caller with the whole
// allowance to wait (the next action after a pause), which waits behind it.
//
// Shared by the system and each of its clients (a client's requests run after the system has
// gone); the last owner may be a request the thread runs.
class JackServerCalls {
public:
    static constexpr std::chrono::milliseconds kAnswerWait{1000};

    // What came of a request the caller waited for.
    template <typename R>
    struct Asked {
        std::optional<R> answer;
        // Not answered over the whole kAnswerWait: the server may have gone. A request skipped,
        // or one whose wait the action's allowance cut short, is the program's own limit.
        bool unanswered = false;
    };

    JackServerCalls();
    // Leaves the thread to finish what is queued.
    ~JackServerCalls();
    JackServerCalls(const JackServerCalls&) = delete;
    JackServerCalls& operator=(const JackServerCalls&) = delete;

    // The request's result, when it was answered in time. One answered after its wait is over
    // goes to `late` on the requests' thread instead, so that what it did is not left to nobody.
    template <typename R>
    Asked<R> ask(std::function<R()> request, std::function<void(R)> late = nullptr) {
        const auto waited = [&](WaitAllowance::Clock::duration bound) {
            const bool whole = bound >= kAnswerWait;
            std::unique_lock lock(queue_->mutex);
            if (queue_->jammed && !whole) {
                ++deferrals_;
                return Asked<R>{};
            }
            struct Pending {
                std::optional<R> answer;
                bool abandoned = false;
            };
            auto pending = std::make_shared<Pending>();
            queue_->requests.push_back([pending, request = std::move(request),
                                        late = std::move(late), queue = queue_.get()] {
                R result = request();
                std::unique_lock answering(queue->mutex);
                if (!pending->abandoned) {
                    pending->answer = std::move(result);
                    queue->answered.notify_all();
                } else if (late) {
                    answering.unlock();
                    late(std::move(result));
                }
            });
            queue_->posted.notify_all();
            if (queue_->answered.wait_for(lock, bound,
                                          [&] { return pending->answer.has_value(); })) {
                return Asked<R>{std::move(pending->answer)};
            }
            pending->abandoned = true;
            queue_->jammed = true;
            if (!whole) ++deferrals_;
            return Asked<R>{std::nullopt, whole};
        };
        return allowance_.spend(kAnswerWait, waited);
    }
    // Queued, not waited for.
    void post(std::function<void()> request);
    // Whether a request outlived its wait and has not returned yet.
    bool jammed() const;
    // Waits, from the allowance, until what is queued has run; not when a request outlived its
    // wait.
    void finish();
    // The caller's, for every wait of its for JACK.
    WaitAllowance& allowance() { return allowance_; }
    // How many requests so far the caller's allowance skipped or cut short: the program's own
    // limit on waiting, not the server's going.
    uint32_t deferrals() const { return deferrals_; }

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
    uint32_t deferrals_ = 0;  // the caller's
    std::shared_ptr<Queue> queue_;
    std::thread worker_;
};

}  // namespace kelmora
