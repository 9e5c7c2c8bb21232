/*
 * Rewrites a multiple-payload ASF data packet so that it begins with the first payload that starts
 * a key frame of an entry stream. That payload and every payload after it are kept. The code reads
 * the packet's layout through AsfPacketReader::layout and copies the packet head with a padding
 * length field of the needed width. It then writes the new payload count, appends the kept
 * payloads and turns the freed bytes into padding.
 */
#include "net/AsfKeyFrameTrim.h"

#include <algorithm>

#include "net/AsfPacketReader.h"
#include "net/LittleEndian.h"

namespace net {
namespace {
constexpr std::uint8_t kPaddingTypeMask = 0x18;
constexpr std::uint8_t kPaddingWord = 0x10;  // padding length type 2: a 16-bit field
}  // namespace

std::optional<std::vector<std::uint8_t>> AsfKeyFrameTrim::fromKeyFrame(std::span<const std::uint8_t> packet,
                                                                      const std::bitset<128>& entryStreams) {
  const auto layout = AsfPacketReader::layout(packet);
  if (!layout || !layout->multiplePayloads) return std::nullopt;
  const auto& payloads = layout->payloads;
  const auto key = std::find_if(payloads.begin(), payloads.end(), [&](const AsfPayloadInfo& p) {
    return p.keyFrame && p.startsObject() && entryStreams.test(p.stream);
  });
  // A key-frame start already in the first payload means nothing needs to change.
  if (key == payloads.end() || key == payloads.begin()) return std::nullopt;
  const std::size_t kept = static_cast<std::size_t>(payloads.end() - key);
  const std::size_t keptBegin = key->begin;
  const std::size_t keptEnd = payloads.back().end;

  // The padding grows by the bytes left out; its field is widened to 16 bits
  // when it is absent or too narrow, which the left-out bytes always pay for.
  const std::size_t removed = keptBegin - (layout->payloadFlagsAt + 1);
  // The removed bytes run from just after the payload flags byte to the key payload's start. The
  // old padding is what lies between the last payload's end and the stated packet length.
  const std::size_t oldPadding = layout->packetLength - keptEnd;
  std::size_t width = layout->paddingWidth;
  // Example: a 1-byte padding of 200 plus 100 removed bytes gives 300, which is past 0xFF, so the
  // field becomes 2 bytes and grow is 1.
  if (width == 0 || (width == 1 && oldPadding + removed > 0xFF)) width = 2;
  const std::size_t grow = width - layout->paddingWidth;
  if (grow > removed) return std::nullopt;

  std::vector<std::uint8_t> out;
  out.reserve(packet.size());
  out.insert(out.end(), packet.begin(), packet.begin() + static_cast<std::ptrdiff_t>(layout->paddingAt));
  // The padding length type sits in bits 3 and 4 of the length type flags; when widened they get
  // the 16-bit code.
  if (grow) out[layout->lengthFlagsAt] = static_cast<std::uint8_t>((out[layout->lengthFlagsAt] & ~kPaddingTypeMask) | kPaddingWord);
  const std::size_t paddingAt = out.size();
  out.resize(out.size() + width);
  out.insert(out.end(), packet.begin() + static_cast<std::ptrdiff_t>(layout->paddingAt + layout->paddingWidth),
             packet.begin() + static_cast<std::ptrdiff_t>(layout->payloadFlagsAt));
  // The top two bits, the payload length type, are kept, and the low six bits are set to the count
  // of kept payloads.
  out.push_back(static_cast<std::uint8_t>((packet[layout->payloadFlagsAt] & 0xC0) | kept));
  out.insert(out.end(), packet.begin() + static_cast<std::ptrdiff_t>(keptBegin),
             packet.begin() + static_cast<std::ptrdiff_t>(keptEnd));
  if (out.size() > layout->packetLength) return std::nullopt;
  // The padding states whatever remains up to the stated packet length; bytes from there up to the
  // packet's size are filled with zeros.
  writeLE(out.data() + paddingAt, width, layout->packetLength - out.size());
  out.resize(packet.size(), 0);
  return out;
}

}  // namespace net
