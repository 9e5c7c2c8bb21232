/*
 * Holds the current broadcast header and a ring of recent packets under one mutex: the feeding
 * thread parses and stores, and each reader carries its own cursor that read() moves forward. A
 * new stream clears the ring and raises generation_, which is how cursors of an old stream are
 * told apart.
 */
#include "net/LiveAsfStream.h"

#include <algorithm>

#include "net/AsfKeyFrameTrim.h"

namespace net {

LiveAsfStream::LiveAsfStream(LiveStreamLimits limits) : limits_(limits), ring_(limits.ringBytes) {}

bool LiveAsfStream::setHeader(std::span<const std::uint8_t> bytes) {
  // Parsing runs before the lock is taken, so a bad header keeps the readers waiting no longer and
  // leaves the current stream untouched.
  auto parsed = AsfHeader::parse(bytes);
  if (!parsed) return false;
  std::lock_guard lock(mutex_);
  // The same header repeated mid-stream keeps the ring and the generation, so playing readers go
  // on; after endOfStream even the same header starts a new stream.
  if (header_ && !ended_ && header_->bytes() == parsed->bytes()) return true;
  reader_.emplace(parsed->entryStreams());
  header_ = std::make_shared<const AsfHeader>(std::move(*parsed));
  ring_.clear();
  rebaser_.reset();
  ++generation_;
  ended_ = false;
  return true;
}

bool LiveAsfStream::pushPacket(std::span<const std::uint8_t> packet) {
  std::lock_guard lock(mutex_);
  if (!header_ || ended_ || packet.size() != header_->packetSize()) return false;
  const auto info = reader_->read(packet);
  if (!info) return false;
  auto bytes = std::make_shared<std::vector<std::uint8_t>>(packet.begin(), packet.end());
  // The stored copy, not the caller's bytes, gets its send time rewritten through the rebaser,
  // which was reset with the header.
  AsfPacketReader::setSendTime(*bytes, *info, rebaser_.map(info->sendTime));
  ring_.push(std::move(bytes), info->startsKeyFrame);
  return true;
}

void LiveAsfStream::endOfStream() {
  std::lock_guard lock(mutex_);
  ended_ = true;
}

void LiveAsfStream::reset() {
  std::lock_guard lock(mutex_);
  header_.reset();
  reader_.reset();
  ring_.clear();
  rebaser_.reset();
  ++generation_;
  ended_ = false;
}

void LiveAsfStream::dropPackets() {
  std::lock_guard lock(mutex_);
  ring_.clear();
}

std::shared_ptr<const AsfHeader> LiveAsfStream::header() const {
  std::lock_guard lock(mutex_);
  return header_;
}

bool LiveAsfStream::ended() const {
  std::lock_guard lock(mutex_);
  return ended_;
}

StreamJoin LiveAsfStream::join() const {
  std::lock_guard lock(mutex_);
  const auto key = ring_.newestKeyFrame();
  // The cursor finds the key frame at its first read, which then rebuilds
  // that packet.
  return {header_, {generation_, key.value_or(ring_.endSeq()), true}, ended_, key.has_value()};
}

StreamRead LiveAsfStream::read(StreamCursor& cursor, std::size_t maxBytes) const {
  std::lock_guard lock(mutex_);
  StreamRead result;
  if (cursor.generation != generation_) {
    result.status = StreamRead::Status::Replaced;
    return result;
  }
  std::size_t taken = 0;
  bool startsAtKeyFrame = false;
  // The limit is checked before each packet, so one read returns at least one available packet and
  // may overrun maxBytes by up to one packet.
  while (taken < maxBytes) {
    if (cursor.waitingForKeyFrame) {
      if (!advanceToKeyFrame(cursor)) break;
      startsAtKeyFrame = true;
    }
    const RingPacket* packet = ring_.find(cursor.next);
    if (!packet) {
      // A sequence not held but not behind the oldest held one has not arrived yet, so the reader
      // stops here and waits.
      if (cursor.next >= ring_.beginSeq()) break;  // caught up with the newest
      cursor.waitingForKeyFrame = true;             // its packets were dropped
      continue;
    }
    if (ring_.lagBytes(cursor.next) > limits_.maxLagBytes) {
      cursor.waitingForKeyFrame = true;
      continue;
    }
    result.packets.push_back(*packet);
    if (startsAtKeyFrame) {
      // The reader (re)starts here: what comes before the key frame in its
      // packet could not be shown.
      if (auto trimmed = AsfKeyFrameTrim::fromKeyFrame(*packet->bytes, reader_->entryStreams()))
        result.packets.back().bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(*trimmed));
      startsAtKeyFrame = false;
    }
    taken += packet->bytes->size();
    ++cursor.next;
  }
  // Ended only when nothing is handed out; a reader still waiting for a key frame after the end
  // also reads Ended.
  if (result.packets.empty() && ended_) result.status = StreamRead::Status::Ended;
  return result;
}

// Moves a waiting cursor to the first key frame within reach; false (the
// cursor then waits at the newest end) when none is held.
bool LiveAsfStream::advanceToKeyFrame(StreamCursor& cursor) const {
  const auto key = ring_.keyFrameFrom(cursor.next, limits_.maxLagBytes);
  if (!key) {
    // The max keeps the cursor from moving backward when it already points past the newest packet.
    cursor.next = std::max(cursor.next, ring_.endSeq());
    return false;
  }
  cursor.next = *key;
  cursor.waitingForKeyFrame = false;
  return true;
}

}  // namespace net
