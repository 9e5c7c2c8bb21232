#pragma once
// Rebuilds the data packet a viewer's stream starts with so that its first
// payload is the start of the key frame: the payloads ahead of it (whole
// frames before the key frame, the tail of one) are left out and their bytes
// become padding. A decoder then begins with the key frame instead of with
// frames it cannot show.
#include <bitset>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace net {

class AsfKeyFrameTrim {
 public:
  // The rebuilt packet, of the same size; nullopt when the packet needs no
  // change (its first payload starts the key frame), holds no key-frame start
  // of an entry stream, or cannot be read.
  static std::optional<std::vector<std::uint8_t>> fromKeyFrame(std::span<const std::uint8_t> packet,
                                                               const std::bitset<128>& entryStreams);
};

}  // namespace net
