/*
 * Writes framed chunks into a caller's vector: $H and $D share appendChunk's 12-byte head, and $E
 * is a bare 8-byte chunk.
 */
#include "net/WmspFrame.h"

#include "net/LittleEndian.h"

namespace net {
namespace {

constexpr std::uint8_t kFrame = 0x24;
constexpr std::uint8_t kCompleteHeader = 0x0C;
constexpr std::uint8_t kDataFlags = 0x00;

// Framing head, then the data packet head whose size field repeats the chunk
// length (payload + 8).
void appendChunk(std::vector<std::uint8_t>& out, char letter, std::uint32_t locationId,
                 std::uint8_t flags, std::span<const std::uint8_t> payload) {
  // A 100-byte packet gives length 108, the bytes after the first four, so the chunk takes 112
  // bytes; the cast keeps the low 16 bits, so payloads stay within kMaxPayload.
  const auto length = static_cast<std::uint16_t>(payload.size() + 8);
  out.push_back(kFrame);
  out.push_back(static_cast<std::uint8_t>(letter));
  appendLE(out, 2, length);
  appendLE(out, 4, locationId);
  out.push_back(0);  // incarnation
  out.push_back(flags);
  appendLE(out, 2, length);
  out.insert(out.end(), payload.begin(), payload.end());
}

}  // namespace

std::vector<std::uint8_t> WmspFrame::header(std::span<const std::uint8_t> header) {
  std::vector<std::uint8_t> out;
  out.reserve(header.size() + kDataChunkHead);
  appendChunk(out, 'H', 0, kCompleteHeader, header);
  return out;
}

void WmspFrame::appendData(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> packet,
                           std::uint32_t locationId) {
  appendChunk(out, 'D', locationId, kDataFlags, packet);
}

void WmspFrame::appendEnd(std::vector<std::uint8_t>& out) {
  out.push_back(kFrame);
  out.push_back('E');
  // Length 4 counts only the 4-byte reason that follows.
  appendLE(out, 2, 4);
  appendLE(out, 4, 0);
}

}  // namespace net
