// Runs a message pump from inside a long loop every few milliseconds instead of at every step,
// so the window stays alive without the pump dominating the loop's cost.
#pragma once

#include <chrono>
#include <functional>
#include <utility>

namespace platform {

class MessageClock {
public:
    using Clock = std::chrono::steady_clock;

    explicit MessageClock(std::function<void()> pump,
                          std::chrono::milliseconds period = std::chrono::milliseconds(5))
        : pump_(std::move(pump)), period_(period), due_(Clock::now() + period) {}

    // Call at every step; pumps when the period has passed. The clock is read every 64 steps only.
    void Tick() {
        if (++steps_ < 64) return;
        steps_ = 0;
        const auto now = Clock::now();
        if (now < due_) return;
        Pump();
    }

    // Pumps now and restarts the period.
    void Pump() {
        steps_ = 0;
        if (pump_) pump_();
        due_ = Clock::now() + period_;
    }

private:
    std::function<void()> pump_;
    std::chrono::milliseconds period_;
    Clock::time_point due_;
    unsigned steps_ = 0;
};

}  // namespace platform
