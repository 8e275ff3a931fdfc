/*
 * Provides two time sources behind one interface: RealClock measures and sleeps with the host's
 * monotonic clock, VirtualClock counts just the microseconds passed to Wait. A loop that polls the
 * virtual clock without calling Wait sees no time pass.
 */
#include "platform/clock.hpp"

#include <chrono>
#include <thread>

namespace quirn {

uint32_t Clock::BiosTicks() const {
  // One second gives 18 ticks, the fraction dropped. Each call starts from the total time, so the
  // rounding does not add up.
  return static_cast<uint32_t>(static_cast<double>(NowMicros()) * kBiosTickHz / 1e6);
}


namespace {

class RealClock final : public Clock {
 public:
  RealClock() : start_(std::chrono::steady_clock::now()) {}
  uint64_t NowMicros() const override {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                     std::chrono::steady_clock::now() - start_)
                                     .count());
  }
  void Wait(uint64_t micros) override { std::this_thread::sleep_for(std::chrono::microseconds(micros)); }
  bool IsVirtual() const override { return false; }

 private:
  std::chrono::steady_clock::time_point start_;
};

class VirtualClock final : public Clock {
 public:
  uint64_t NowMicros() const override { return now_; }
  void Wait(uint64_t micros) override { now_ += micros; }
  bool IsVirtual() const override { return true; }

 private:
  uint64_t now_ = 0;
};

}  // namespace

std::unique_ptr<Clock> MakeRealClock() { return std::make_unique<RealClock>(); }
std::unique_ptr<Clock> MakeVirtualClock() { return std::make_unique<VirtualClock>(); }

}  // namespace quirn
