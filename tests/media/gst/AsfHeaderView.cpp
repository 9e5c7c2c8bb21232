/*
 * Indexes an ASF header held in a byte vector. The constructor walks the top-level objects once:
 * it records their GUIDs in order and each object's offset by GUID, and inside the Header
 * Extension it records the Extended Stream Properties children by stream number. The accessors
 * then read little-endian fields at those offsets. At, Extended, Codecs and Bitrates look objects
 * up with map::at, so asking for an object the header lacks throws std::out_of_range.
 */
#include "media/gst/AsfHeaderView.h"

#include <algorithm>

#include "net/LittleEndian.h"

namespace gsttest {

using net::readLE;

AsfHeaderView::AsfHeaderView(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {
  if (bytes_.size() < 30) return;
  size = readLE(bytes_.data() + 16, 8);
  count = readLE(bytes_.data() + 24, 4);
  // Each object's 24-byte GUID and size must lie inside both the stated header size and the
  // buffer. A size under 24 cannot hold its own GUID and size, so it ends the walk, and a zero
  // size can never loop.
  for (std::size_t at = 30; at + 24 <= size && at + 24 <= bytes_.size();) {
    const std::uint64_t objectSize = readLE(bytes_.data() + at + 16, 8);
    if (objectSize < 24) break;
    order.push_back(Guid(at));
    objects_[Guid(at)] = at;
    // Children start 46 bytes into the Header Extension and run to its end. The stream number is
    // the 2-byte field 72 bytes into an Extended Stream Properties child.
    if (Guid(at) == kHeaderExtension)
      for (std::size_t child = at + 46; child + 24 <= at + objectSize;) {
        if (Guid(child) == kExtendedStream) extended_[readLE(bytes_.data() + child + 72, 2)] = child;
        const std::uint64_t childSize = readLE(bytes_.data() + child + 16, 8);
        if (childSize < 24) break;
        child += childSize;
      }
    at += objectSize;
  }
}

AsfGuid AsfHeaderView::Guid(std::size_t at) const {
  AsfGuid guid{};
  std::copy(bytes_.begin() + at, bytes_.begin() + at + 16, guid.begin());
  return guid;
}

std::uint64_t AsfHeaderView::At(const AsfGuid& object, std::size_t field, std::size_t width) const {
  return readLE(bytes_.data() + objects_.at(object) + field, width);
}

std::uint64_t AsfHeaderView::Extended(unsigned stream, std::size_t field, std::size_t width) const {
  return readLE(bytes_.data() + extended_.at(stream) + field, width);
}

std::vector<std::string> AsfHeaderView::Codecs() const {
  std::vector<std::string> entries;
  std::size_t at = objects_.at(kCodecList) + 44;
  for (std::uint64_t n = At(kCodecList, 40, 4); n > 0; --n) {
    const auto type = readLE(bytes_.data() + at, 2);
    const auto nameLength = readLE(bytes_.data() + at + 2, 2);
    std::string name;
    // Keeps the low byte of each UTF-16 unit and drops the last unit, the terminator that
    // nameLength counts.
    for (std::size_t i = 0; i + 1 < nameLength; ++i) name += static_cast<char>(bytes_[at + 4 + 2 * i]);
    at += 4 + 2 * nameLength;
    at += 2 + 2 * readLE(bytes_.data() + at, 2);  // the description
    const auto infoLength = readLE(bytes_.data() + at, 2);
    const std::uint8_t* info = bytes_.data() + at + 2;
    const std::string shown = type == 1 ? std::string(info, info + infoLength) : std::to_string(readLE(info, 2));
    entries.push_back(std::to_string(type) + ":" + name + ":" + shown);
    at += 2 + infoLength;
  }
  return entries;
}

std::map<unsigned, std::uint32_t> AsfHeaderView::Bitrates() const {
  std::map<unsigned, std::uint32_t> rates;
  const std::size_t at = objects_.at(kStreamBitrates);
  // Records of 6 bytes follow the 2-byte count at 24: flags whose low 7 bits are the stream
  // number, then a 4-byte bit rate. For example, record 1 has its flags at 32 and its rate at 34.
  for (std::size_t i = 0; i < At(kStreamBitrates, 24, 2); ++i)
    rates[readLE(bytes_.data() + at + 26 + 6 * i, 2) & 0x7F] =
        static_cast<std::uint32_t>(readLE(bytes_.data() + at + 28 + 6 * i, 4));
  return rates;
}

}  // namespace gsttest
