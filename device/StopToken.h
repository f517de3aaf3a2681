#pragma once
// A request to end a transaction early. The user's side sets it (from another thread, or from a
// signal handler); the transaction and its transfers look at it only between commands and
// blocks, so the link is always ended in step with the processor.

#include <atomic>

namespace tessera {

class StopToken {
  public:
    StopToken() = default;
    StopToken(const StopToken&) = delete;
    StopToken& operator=(const StopToken&) = delete;

    // Safe from any thread and from a signal handler.
    void Request() noexcept { requested_.store(true, std::memory_order_relaxed); }
    bool Requested() const noexcept { return requested_.load(std::memory_order_relaxed); }

  private:
    static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler sets it");
    std::atomic<bool> requested_{false};
};

}  // namespace tessera
