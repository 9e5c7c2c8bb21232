/*
 * Builds byte images of an ASF header and of ASF data packets for tests, writing every multi-byte
 * field little-endian through appendLE. makeHeader writes the File Properties Object and one
 * Stream Properties Object per stream into a scratch buffer first, so that the Header Object's
 * size and object count can be written ahead of them, and then appends the start of the Data
 * Object. makePacket writes the optional error-correction bytes, the parsing information and each
 * payload, then patches the padding field once the payload size is known. readField and sendTimeOf
 * read values back at fixed offsets.
 */
#include "AsfSamples.h"

#include "net/AsfGuids.h"
#include "net/LittleEndian.h"

namespace net::test {
namespace {

void appendGuid(Bytes& out, const AsfGuid& g) { out.insert(out.end(), g.begin(), g.end()); }

void appendFileProperties(Bytes& out, const SampleHeader& s) {
  appendGuid(out, kAsfFilePropertiesObject);
  // Object size 104 is the 16-byte GUID, the 8-byte size, the 16-byte file id, six 8-byte fields
  // and four 4-byte fields; the kFp offsets in the header count from the same layout, e.g.
  // fileSize sits 16 + 8 + 16 = 40 bytes in.
  appendLE(out, 8, 104);
  for (int i = 0; i < 16; ++i) out.push_back(static_cast<std::uint8_t>(0xA0 + i));  // file id
  appendLE(out, 8, s.fileSize);
  appendLE(out, 8, 0x01D0000000000000);  // creation date
  appendLE(out, 8, s.dataPackets);
  appendLE(out, 8, s.playDuration);
  appendLE(out, 8, s.sendDuration);
  appendLE(out, 8, s.preroll);
  appendLE(out, 4, s.flags);
  appendLE(out, 4, s.minPacketSize);
  appendLE(out, 4, s.maxPacketSize);
  appendLE(out, 4, 56000);
}

void appendStreamProperties(Bytes& out, const SampleStream& stream) {
  appendGuid(out, kAsfStreamPropertiesObject);
  // 78 bytes of fixed fields, plus the 4 bytes of type-specific data declared below and written
  // last.
  appendLE(out, 8, 78 + 4);
  appendGuid(out, stream.video ? kAsfVideoMedia : kAsfAudioMedia);
  for (int i = 0; i < 16; ++i) out.push_back(0);  // error correction type
  appendLE(out, 8, 0);                            // time offset
  appendLE(out, 4, 4);                            // type-specific data
  appendLE(out, 4, 0);
  appendLE(out, 2, stream.number);
  appendLE(out, 4, 0);
  // Fills the 4 type-specific bytes whose length was written above, so the object is exactly 82
  // bytes.
  appendLE(out, 4, 0xDEADBEEF);
}

}  // namespace

Bytes makeHeader(const SampleHeader& shape) {
  Bytes objects;
  appendFileProperties(objects, shape);
  for (const auto& stream : shape.streams) appendStreamProperties(objects, stream);
  Bytes out;
  appendGuid(out, kAsfHeaderObject);
  // 30 counts the Header Object's own GUID, size, 4-byte object count and two reserved bytes; the
  // child objects follow.
  appendLE(out, 8, 30 + objects.size());
  // One File Properties Object plus one Stream Properties Object per stream.
  appendLE(out, 4, 1 + shape.streams.size());
  out.push_back(1);
  out.push_back(2);
  out.insert(out.end(), objects.begin(), objects.end());
  appendGuid(out, kAsfDataObject);
  // The Data Object start is 16 + 8 + 16 + 8 + 2 = 50 bytes, which the default dataObjectSize of
  // 50 + 77 * 512 assumes.
  appendLE(out, 8, shape.dataObjectSize);
  for (int i = 0; i < 16; ++i) out.push_back(static_cast<std::uint8_t>(0xA0 + i));
  appendLE(out, 8, shape.dataPackets);
  appendLE(out, 2, 0x0101);
  return out;
}

Bytes makePacket(const SamplePacket& shape) {
  // A single payload uses the single-payload form, with no payload count and no per-payload
  // length.
  const bool multiple = shape.payloads.size() > 1;
  Bytes out;
  if (shape.errorCorrection) out.insert(out.end(), {0x82, 0x00, 0x00});
  out.push_back(static_cast<std::uint8_t>(0x50 | (multiple ? 1 : 0)));  // WORD length and padding
  out.push_back(0x5D);  // BYTE stream, BYTE object, DWORD offset, BYTE replicated length
  // Offset of the packet length field; the padding field follows 2 bytes later and is written once
  // the packet's content is known.
  const std::size_t lengthAt = out.size();
  appendLE(out, 2, shape.packetSize);
  appendLE(out, 2, 0);  // padding, patched below
  appendLE(out, 4, shape.sendTime);
  appendLE(out, 2, 0);
  // The payload count goes in the low bits, OR'd with 0x80.
  if (multiple) out.push_back(static_cast<std::uint8_t>(0x80 | shape.payloads.size()));
  std::uint8_t object = 0;
  for (const auto& p : shape.payloads) {
    // Stream number with the key-frame bit 0x80.
    out.push_back(static_cast<std::uint8_t>(p.stream | (p.key ? 0x80 : 0)));
    out.push_back(object++);
    // A compressed payload puts a presentation time in this field in place of the object offset.
    appendLE(out, 4, p.compressed ? shape.sendTime + 5000 : p.objectOffset);
    if (p.compressed) {
      out.push_back(1);
      out.push_back(33);
    } else {
      // Replicated data of 8 bytes: the object size (payload length plus offset) and the
      // presentation time.
      out.push_back(8);
      appendLE(out, 4, p.length + p.objectOffset);
      appendLE(out, 4, shape.sendTime + 5000);
    }
    if (multiple) appendLE(out, 2, p.length);
    out.insert(out.end(), p.length, 0x5A);
  }
  // Pads up to packetSize; content already longer gets no padding and the packet comes out longer
  // than packetSize. Default: 3 + 12 + 15 + 100 = 130 bytes, so 382 bytes of padding.
  const std::size_t padding = shape.packetSize > out.size() ? shape.packetSize - out.size() : 0;
  writeLE(out.data() + lengthAt + 2, 2, padding);
  out.insert(out.end(), padding, 0);
  return out;
}

std::uint64_t readField(const Bytes& bytes, std::size_t at, std::size_t width) {
  return readLE(bytes.data() + at, width);
}

std::uint32_t sendTimeOf(const Bytes& packet) {
  // A set high bit in the first byte marks the three error-correction bytes that makePacket
  // writes; past them, flags, property byte, length and padding take 6 bytes before the 4-byte
  // send time.
  const std::size_t at = (packet[0] & 0x80) ? 3 : 0;
  return static_cast<std::uint32_t>(readLE(packet.data() + at + 6, 4));
}

}  // namespace net::test
