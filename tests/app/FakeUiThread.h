#pragma once
// The UI thread of a unit test: the test's own thread, which runs the calls a worker hands it
// while a modal display is open, as a window's event loop would.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace tessera::test {

class FakeUiThread {
  public:
    FakeUiThread() : ui_(std::this_thread::get_id()) {}

    bool OnUiThread() const { return std::this_thread::get_id() == ui_; }

    // Runs `call` on the UI thread and returns once it has run.
    void Run(const std::function<void()>& call) {
        if (OnUiThread()) {
            call();
            return;
        }
        bool done = false;
        std::unique_lock lock(mutex_);
        queue_.push_back({&call, &done});
        changed_.notify_all();
        changed_.wait(lock, [&] { return done; });
    }

    // On the UI thread: runs the handed calls until one of them has set `closed`.
    void ServeUntil(const bool& closed) {
        while (!closed) {
            Handed next;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return !queue_.empty(); });
                next = queue_.front();
                queue_.pop_front();
            }
            (*next.call)();
            const std::lock_guard lock(mutex_);
            *next.done = true;
            changed_.notify_all();
        }
    }

  private:
    struct Handed {
        const std::function<void()>* call = nullptr;
        bool* done = nullptr;
    };
    std::thread::id ui_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Handed> queue_;
};

}  // namespace tessera::test
