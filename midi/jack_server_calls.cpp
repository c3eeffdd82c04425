#include "jack_server_calls.h"

#include <utility>

namespace kelmora {

JackServerCalls::JackServerCalls()
    : queue_(std::make_shared<Queue>()), worker_([queue = queue_] { work(queue); }) {}

JackServerCalls::~JackServerCalls() {
    bool dry = false;
    {
        const std::lock_guard lock(queue_->mutex);
        queue_->stop = true;
        queue_->posted.notify_all();
        dry = queue_->requests.empty() && !queue_->running;
    }
    // The thread keeps the queue alive while a request it runs has not returned; it may be
    // running this destructor itself, as the end of a request that held the last owner.
    if (dry && worker_.get_id() != std::this_thread::get_id()) {
        worker_.join();
    } else {
        worker_.detach();
    }
}

void JackServerCalls::finish() {
    const auto dry = [&](WaitAllowance::Clock::duration bound) {
        std::unique_lock lock(queue_->mutex);
        if (queue_->jammed) return;
        queue_->answered.wait_for(
            lock, bound, [&] { return queue_->requests.empty() && !queue_->running; });
    };
    allowance_.spend(kAnswerWait, dry);
}

void JackServerCalls::post(std::function<void()> request) {
    const std::lock_guard lock(queue_->mutex);
    queue_->requests.push_back(std::move(request));
    queue_->posted.notify_all();
}

bool JackServerCalls::jammed() const {
    const std::lock_guard lock(queue_->mutex);
    return queue_->jammed;
}

void JackServerCalls::work(const std::shared_ptr<Queue>& queue) {
    std::unique_lock lock(queue->mutex);
    for (;;) {
        queue->posted.wait(lock, [&] { return queue->stop || !queue->requests.empty(); });
        if (queue->requests.empty()) return;
        std::function<void()> request = std::move(queue->requests.front());
        queue->requests.pop_front();
        queue->running = true;
        lock.unlock();
        request();
        // What it held (a client to close) goes here too, off the caller's thread.
        request = nullptr;
        lock.lock();
        queue->running = false;
        if (queue->requests.empty()) {
            queue->jammed = false;
            queue->answered.notify_all();
        }
    }
}

}  // namespace kelmora
