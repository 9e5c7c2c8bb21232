#pragma once
// Where a network branch's feed delivers the live stream: the broadcast
// header, whole data packets, the end. Called on the branch's streaming
// thread; an implementation copies what it keeps and never blocks on the
// network.
#include <cstdint>
#include <span>

namespace net {

class AsfStreamTarget {
 public:
  virtual ~AsfStreamTarget() = default;
  // false when the header (or packet) is not taken.
  virtual bool setHeader(std::span<const std::uint8_t> header) = 0;
  virtual bool pushPacket(std::span<const std::uint8_t> packet) = 0;
  virtual void endOfStream() = 0;
};

}  // namespace net
