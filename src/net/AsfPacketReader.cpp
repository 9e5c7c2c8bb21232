/*
 * Parses ASF data packets, checking bounds at every step. walk reads the payload parsing
 * information through readParsingInfo, then each payload through readPayload, and hands every
 * payload to a visitor. read, payloads and layout are three such visitors: they give a key-frame
 * answer, the payload list, or the field positions that AsfKeyFrameTrim needs. Cursor keeps a read
 * position and a movable end, which readPayload sets to the padding start so that no payload
 * reaches into the padding. setSendTime writes into a packet at the offset that read reported.
 */
#include "net/AsfPacketReader.h"

#include "net/LittleEndian.h"

namespace net {

// Bounds-checked reader over one packet. Field widths come in the packet's
// two-bit "length type" codes: 0, 1, 2 or 4 bytes.
struct AsfPacketReader::Cursor {
  std::span<const std::uint8_t> bytes;
  std::size_t pos = 0;
  std::size_t end = 0;

  bool take(std::size_t width, std::uint64_t& value) {
    // The remaining bytes are compared rather than pos + width, and the subtraction stays in range
    // while pos has not passed end.
    if (end - pos < width) return false;
    value = readLE(bytes.data() + pos, width);
    pos += width;
    return true;
  }
  bool takeCoded(int lengthType, std::uint64_t& value) {
    static constexpr std::size_t kWidth[] = {0, 1, 2, 4};
    // Only the low two bits of the code are used, so callers pass shifted flag bytes without
    // masking; code 3 reads four bytes.
    return take(kWidth[lengthType & 3], value);
  }
  bool skip(std::uint64_t n) {
    if (end - pos < n) return false;
    pos += n;
    return true;
  }
};

namespace {
constexpr std::uint8_t kErrorCorrectionPresent = 0x80;
constexpr std::uint8_t kMultiplePayloads = 0x01;
constexpr std::uint8_t kKeyFrameBit = 0x80;
constexpr std::uint64_t kCompressedPayload = 1;  // replicated data length 1
}  // namespace

// The payload parsing information at the start of every packet.
struct AsfPacketReader::ParsingInfo {
  std::uint64_t lengthFlags = 0, propertyFlags = 0, packetLength = 0, sequence = 0, padding = 0;
  std::size_t lengthFlagsAt = 0, paddingAt = 0;
  std::size_t sendTimeOffset = 0;
  std::uint64_t sendTime = 0, duration = 0;
};

bool AsfPacketReader::readParsingInfo(Cursor& c, ParsingInfo& p) {
  if (!c.take(1, p.lengthFlags)) return false;
  if (p.lengthFlags & kErrorCorrectionPresent) {
    // With error correction present, its data length is the low four bits and bits 5 and 6 must be
    // zero. The byte after that data holds the actual length type flags, and lengthFlagsAt points
    // at it; otherwise lengthFlagsAt stays 0.
    if ((p.lengthFlags & 0x60) != 0 || !c.skip(p.lengthFlags & 0x0F)) return false;
    p.lengthFlagsAt = c.pos;
    if (!c.take(1, p.lengthFlags)) return false;
  }
  if (!c.take(1, p.propertyFlags) || !c.takeCoded(int(p.lengthFlags >> 5), p.packetLength) ||
      !c.takeCoded(int(p.lengthFlags >> 1), p.sequence))
    return false;
  p.paddingAt = c.pos;
  if (!c.takeCoded(int(p.lengthFlags >> 3), p.padding)) return false;
  // A packet length of 0 (the field absent) means the packet fills the whole buffer.
  if (p.packetLength == 0) p.packetLength = c.bytes.size();
  if (p.packetLength > c.bytes.size() || p.padding > p.packetLength) return false;
  p.sendTimeOffset = c.pos;
  // The 4-byte send time and 2-byte duration must both fit, and the header must end at or before
  // the start of the padding.
  return c.take(4, p.sendTime) && c.take(2, p.duration) && c.pos <= p.packetLength - p.padding;
}

std::optional<AsfPacketInfo> AsfPacketReader::read(std::span<const std::uint8_t> packet) const {
  ParsingInfo p;
  bool startsKeyFrame = false;
  const bool whole = walk(packet, p, [&](const AsfPayloadInfo& payload) {
    // Only the first fragment of a key frame in an entry stream counts; later fragments of the
    // same frame do not.
    if (payload.keyFrame && payload.startsObject() && entryStreams_.test(payload.stream)) startsKeyFrame = true;
  });
  if (!whole) return std::nullopt;
  return AsfPacketInfo{p.sendTimeOffset, static_cast<std::uint32_t>(p.sendTime), startsKeyFrame};
}

std::optional<std::vector<AsfPayloadInfo>> AsfPacketReader::payloads(std::span<const std::uint8_t> packet) {
  ParsingInfo p;
  std::vector<AsfPayloadInfo> all;
  if (!walk(packet, p, [&](const AsfPayloadInfo& payload) { all.push_back(payload); })) return std::nullopt;
  return all;
}

std::optional<AsfPacketLayout> AsfPacketReader::layout(std::span<const std::uint8_t> packet) {
  ParsingInfo p;
  AsfPacketLayout layout;
  if (!walk(packet, p, [&](const AsfPayloadInfo& payload) { layout.payloads.push_back(payload); }))
    return std::nullopt;
  static constexpr std::size_t kWidth[] = {0, 1, 2, 4};
  layout.lengthFlagsAt = p.lengthFlagsAt;
  layout.paddingAt = p.paddingAt;
  // The width comes from bits 3 and 4 of the final length type flags; code 2, for example, gives a
  // 2-byte field.
  layout.paddingWidth = kWidth[(p.lengthFlags >> 3) & 3];
  // The header ends six bytes after the send time offset, past the send time and duration. A
  // multiple-payload packet's payload flags byte comes right there.
  layout.headerEnd = p.sendTimeOffset + 6;
  layout.multiplePayloads = (p.lengthFlags & kMultiplePayloads) != 0;
  layout.payloadFlagsAt = layout.headerEnd;
  layout.packetLength = p.packetLength;
  return layout;
}

bool AsfPacketReader::walk(std::span<const std::uint8_t> packet, ParsingInfo& p, const PayloadVisit& visit) {
  Cursor c{packet, 0, packet.size()};
  if (!readParsingInfo(c, p)) return false;
  const auto flags = static_cast<std::uint8_t>(p.propertyFlags);
  // Payloads must end where the padding begins, and the padding is counted back from the stated
  // packet length.
  const std::size_t payloadEnd = p.packetLength - p.padding;
  AsfPayloadInfo payload;
  if (!(p.lengthFlags & kMultiplePayloads)) {
    // A single-payload packet has no payload flags byte, and its payload length is implicit,
    // marked by -1.
    if (!readPayload(c, flags, -1, payloadEnd, payload)) return false;
    visit(payload);
    return true;
  }
  std::uint64_t payloadFlags = 0;
  // The low six bits count the payloads, and a count of zero is refused. The top two bits give the
  // length type of each payload's length field.
  if (!c.take(1, payloadFlags) || (payloadFlags & 0x3F) == 0) return false;
  for (unsigned n = payloadFlags & 0x3F; n > 0; --n) {
    if (!readPayload(c, flags, int(payloadFlags >> 6), payloadEnd, payload)) return false;
    visit(payload);
  }
  return true;
}

// One payload header and its data; payloadLengthType < 0 means the single
// payload that fills the packet up to its padding.
bool AsfPacketReader::readPayload(Cursor& c, std::uint8_t propertyFlags, int payloadLengthType, std::size_t end,
                                  AsfPayloadInfo& payload) {
  // Setting end here checks the payload's own stated lengths against the padding start instead of
  // the buffer end.
  c.end = end;
  payload.begin = c.pos;
  std::uint64_t stream = 0, object = 0, offset = 0, replicated = 0, length = 0;
  if (!c.take(1, stream) || !c.takeCoded(propertyFlags >> 4, object) ||
      !c.takeCoded(propertyFlags >> 2, offset) || !c.takeCoded(propertyFlags, replicated))
    return false;
  // Replicated data: the media object's size, then its presentation time.
  const std::size_t replicatedAt = c.pos;
  if (!c.skip(replicated)) return false;
  // The second four bytes of the replicated data hold the presentation time; shorter replicated
  // data leaves it 0.
  const std::uint64_t presentationTime = replicated >= 8 ? readLE(c.bytes.data() + replicatedAt + 4, 4) : 0;
  if (payloadLengthType >= 0) {
    if (!c.takeCoded(payloadLengthType, length)) return false;
  } else {
    length = c.end - c.pos;
  }
  if (!c.skip(length)) return false;
  payload.end = c.pos;
  payload.stream = unsigned(stream & 0x7F);
  payload.keyFrame = (stream & kKeyFrameBit) != 0;
  payload.objectNumber = static_cast<std::uint32_t>(object);
  payload.objectOffset = static_cast<std::uint32_t>(offset);
  // For a compressed payload the offset field carries the presentation time, so that field is used
  // instead of the replicated data.
  payload.compressed = replicated == kCompressedPayload;
  payload.presentationTime = payload.compressed ? payload.objectOffset : static_cast<std::uint32_t>(presentationTime);
  return true;
}

void AsfPacketReader::setSendTime(std::span<std::uint8_t> packet, const AsfPacketInfo& info,
                                  std::uint32_t sendTime) {
  // A send time offset that would run past this packet leaves the packet unchanged.
  if (info.sendTimeOffset + 4 <= packet.size()) writeLE(packet.data() + info.sendTimeOffset, 4, sendTime);
}

}  // namespace net
