#pragma once
// The I/O port bus. Devices own their ports: each registers handlers, the bus dispatches.
#include <cstdint>
#include <functional>
#include <unordered_map>

namespace quirn {

class PortBus {
 public:
  using ReadHandler = std::function<uint8_t()>;
  using WriteHandler = std::function<void(uint8_t)>;

  void OnRead(uint16_t port, ReadHandler h) { reads_[port] = std::move(h); }
  void OnWrite(uint16_t port, WriteHandler h) { writes_[port] = std::move(h); }

  // An unclaimed port reads as FFh and ignores writes, as an empty bus does.
  uint8_t In(uint16_t port) const;
  void Out(uint16_t port, uint8_t value) const;

 private:
  std::unordered_map<uint16_t, ReadHandler> reads_;
  std::unordered_map<uint16_t, WriteHandler> writes_;
};

}  // namespace quirn
