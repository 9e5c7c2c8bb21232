#pragma once
// Reads what the live sink needs of one ASF data packet: where its send time
// is, and whether it can start a client's stream.
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <functional>
#include <span>
#include <vector>

namespace net {

struct AsfPacketInfo {
  std::size_t sendTimeOffset = 0;  // byte offset of the 32-bit send time
  std::uint32_t sendTime = 0;      // milliseconds, as the muxer wrote it
  // The packet holds the first fragment (offset 0, or a compressed payload)
  // of a key frame of one of the entry streams.
  bool startsKeyFrame = false;
};

// One payload of a data packet, as its payload header states it.
struct AsfPayloadInfo {
  unsigned stream = 0;  // stream number, 0..127
  bool keyFrame = false;
  std::uint32_t objectNumber = 0;
  // The offset into its media object; for a compressed payload (whole
  // objects) the presentation time instead.
  std::uint32_t objectOffset = 0;
  bool compressed = false;
  // Milliseconds, the preroll included; 0 when the replicated data is too
  // short to state it.
  std::uint32_t presentationTime = 0;
  // The payload holds the start of a media object.
  bool startsObject() const { return compressed || objectOffset == 0; }
  // Where the payload (its header, replicated data and data) lies in the
  // packet.
  std::size_t begin = 0;
  std::size_t end = 0;
};

// Where the fields that frame a data packet's payloads lie.
struct AsfPacketLayout {
  std::size_t lengthFlagsAt = 0;     // the length type flags byte
  std::size_t paddingAt = 0;         // the padding length field
  std::size_t paddingWidth = 0;      // its width: 0 (absent), 1, 2 or 4
  std::size_t payloadFlagsAt = 0;    // the payload flags byte of a multiple-payload packet
  bool multiplePayloads = false;
  std::size_t headerEnd = 0;         // after the duration field
  std::size_t packetLength = 0;      // as stated, or the packet's size
  std::vector<AsfPayloadInfo> payloads;
};

class AsfPacketReader {
 public:
  explicit AsfPacketReader(std::bitset<128> entryStreams) : entryStreams_(entryStreams) {}

  // nullopt when the payload parsing information or a payload header runs
  // past the packet, or when stated lengths contradict each other.
  std::optional<AsfPacketInfo> read(std::span<const std::uint8_t> packet) const;
  // Every payload of the packet, in order; nullopt as for read.
  static std::optional<std::vector<AsfPayloadInfo>> payloads(std::span<const std::uint8_t> packet);
  static std::optional<AsfPacketLayout> layout(std::span<const std::uint8_t> packet);
  const std::bitset<128>& entryStreams() const { return entryStreams_; }

  static void setSendTime(std::span<std::uint8_t> packet, const AsfPacketInfo& info,
                          std::uint32_t sendTime);

 private:
  struct Cursor;
  struct ParsingInfo;
  using PayloadVisit = std::function<void(const AsfPayloadInfo&)>;
  static bool readParsingInfo(Cursor& c, ParsingInfo& info);
  static bool walk(std::span<const std::uint8_t> packet, ParsingInfo& info, const PayloadVisit& visit);
  static bool readPayload(Cursor& c, std::uint8_t propertyFlags, int payloadLengthType, std::size_t end,
                          AsfPayloadInfo& payload);

  std::bitset<128> entryStreams_;
};

}  // namespace net
