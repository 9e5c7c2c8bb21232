/*
 * Checks a live stream's ASF header and builds a broadcast copy of it. parse checks the Header
 * Object's identifier and stated size, requires the Data Object identifier right after it, and
 * copies both. readObjects then walks the copied child objects, handing the File Properties Object
 * to patchFileProperties and each Stream Properties Object to noteStream. Those two record the
 * packet size and the stream sets that parse checks afterwards, and they patch the copy in place.
 */
#include "net/AsfHeader.h"

#include "net/AsfGuids.h"
#include "net/LittleEndian.h"

namespace net {
namespace {

constexpr std::size_t kObjectHead = 24;        // GUID + 64-bit size
constexpr std::size_t kHeaderObjectHead = 30;  // + object count + 2 reserved
constexpr std::size_t kFilePropertiesSize = 104;
constexpr std::size_t kStreamPropertiesMin = 78;

// File Properties Object field offsets.
constexpr std::size_t kFpFileSize = 40, kFpPacketCount = 56, kFpPlayDuration = 64,
                      kFpSendDuration = 72, kFpFlags = 88, kFpMinPacket = 92, kFpMaxPacket = 96;
constexpr std::uint32_t kBroadcastFlag = 0x1, kSeekableFlag = 0x2;
// Stream Properties Object field offsets.
constexpr std::size_t kSpStreamType = 24, kSpFlags = 72;
// Data Object field offsets.
constexpr std::size_t kDataSize = 16, kDataPacketCount = 40;

}  // namespace

std::optional<AsfHeader> AsfHeader::parse(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kHeaderObjectHead || !hasAsfGuid(bytes, kAsfHeaderObject)) return std::nullopt;
  const std::uint64_t headerSize = readLE(bytes.data() + 16, 8);
  if (headerSize < kHeaderObjectHead || headerSize > bytes.size() - kDataObjectStart) return std::nullopt;
  // The Data Object has to begin exactly where the Header Object's stated size ends.
  if (!hasAsfGuid(bytes.subspan(headerSize), kAsfDataObject)) return std::nullopt;
  AsfHeader header;
  // The copy holds the header and the 50-byte Data Object start; any packets after them in bytes
  // are left behind.
  header.bytes_.assign(bytes.begin(), bytes.begin() + headerSize + kDataObjectStart);
  if (!header.readObjects(headerSize) || !header.sawFileProperties_) return std::nullopt;
  if (header.packetSize_ == 0 || header.packetSize_ > kMaxPacketSize) return std::nullopt;
  // Entry streams fall back to every declared stream when none is video, and to all 128 numbers
  // when no stream is declared at all.
  if (header.entryStreams_.none()) header.entryStreams_ = header.allStreams_;
  if (header.entryStreams_.none()) header.entryStreams_.set();
  std::uint8_t* data = header.bytes_.data() + headerSize;
  // In the copy, the Data Object's size (offset 16) and packet count (offset 40) are zeroed.
  writeLE(data + kDataSize, 8, 0);
  writeLE(data + kDataPacketCount, 8, 0);
  return header;
}

bool AsfHeader::readObjects(std::size_t headerSize) {
  // Child objects begin after the 30-byte Header Object head. Each one's own size, at offset 16,
  // both moves the walk on and bounds it, so an object that runs past headerSize fails the parse.
  std::size_t at = kHeaderObjectHead;
  while (at < headerSize) {
    if (headerSize - at < kObjectHead) return false;
    const std::uint64_t size = readLE(bytes_.data() + at + 16, 8);
    if (size < kObjectHead || size > headerSize - at) return false;
    std::span<const std::uint8_t> object(bytes_.data() + at, size);
    if (hasAsfGuid(object, kAsfFilePropertiesObject)) {
      // A second File Properties Object is refused, so packetSize_ comes from exactly one.
      if (size < kFilePropertiesSize || sawFileProperties_) return false;
      patchFileProperties(at);
    } else if (hasAsfGuid(object, kAsfStreamPropertiesObject)) {
      if (size < kStreamPropertiesMin) return false;
      noteStream(at);
    }
    at += size;
  }
  return true;
}

void AsfHeader::patchFileProperties(std::size_t at) {
  std::uint8_t* fp = bytes_.data() + at;
  sawFileProperties_ = true;
  const auto minPacket = static_cast<std::uint32_t>(readLE(fp + kFpMinPacket, 4));
  const auto maxPacket = static_cast<std::uint32_t>(readLE(fp + kFpMaxPacket, 4));
  // Packets count as fixed-size only when the minimum and maximum agree: 3200 and 3200 give 3200,
  // while 3200 and 4000 give 0, which parse rejects.
  packetSize_ = minPacket == maxPacket ? minPacket : 0;
  for (std::size_t field : {kFpFileSize, kFpPacketCount, kFpPlayDuration, kFpSendDuration})
    writeLE(fp + field, 8, 0);
  const auto flags = static_cast<std::uint32_t>(readLE(fp + kFpFlags, 4));
  // The broadcast bit is set and the seekable bit cleared, and other flags are kept: flags 0x2
  // become 0x1.
  writeLE(fp + kFpFlags, 4, (flags | kBroadcastFlag) & ~kSeekableFlag);
}

void AsfHeader::noteStream(std::size_t at) {
  const std::uint8_t* sp = bytes_.data() + at;
  // The stream number is the low seven bits of the flags, so it always fits the 128-bit sets.
  const unsigned number = readLE(sp + kSpFlags, 2) & 0x7F;
  allStreams_.set(number);
  if (hasAsfGuid(std::span(sp + kSpStreamType, 16), kAsfVideoMedia)) entryStreams_.set(number);
}

}  // namespace net
