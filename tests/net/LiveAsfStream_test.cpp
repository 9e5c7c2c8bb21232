/*
 * Tests a live stream that takes one header and then fixed-size packets, keeps them in a
 * byte-bounded ring, and serves each reader from a cursor that join() hands out and read()
 * advances. The tests cover refusing packets it cannot serve, rebasing send times to zero, and
 * joining at the newest key frame. They also cover skipping a lagging reader to a key frame within
 * the lag limit, ending and replacing the stream by its header, and trimming a reader's first
 * packet so it begins with the key frame.
 */
#include "net/LiveAsfStream.h"

#include <gtest/gtest.h>

#include "AsfSamples.h"

namespace net {
namespace {

using test::Bytes;
using Status = StreamRead::Status;

// Packet n is sent at kOffset + 100 n, so a rebased stream must report packet 0 at 0 ms, packet 1
// at 100 ms, and so on.
constexpr std::uint32_t kOffset = 3'600'000'000u;  // the encoder's timestamp offset

// A stream of 512-byte packets, 100 ms apart, with a key frame every
// fourth packet (0, 4, 8, ...); ring and lag limits of a few packets.
class LiveAsfStreamTest : public ::testing::Test {
 protected:
  // Every fixture test starts with a header set, because pushPacket refuses packets before one.
  void SetUp() override { ASSERT_TRUE(stream.setHeader(test::makeHeader())); }

  // Builds the fixture's packet n with a single payload whose key-frame flag is set when n is a
  // multiple of 4.
  Bytes packet(int n) const {
    test::SamplePacket p;
    p.sendTime = kOffset + 100u * n;
    p.payloads = {{1, n % 4 == 0, 0}};
    return test::makePacket(p);
  }
  void push(int from, int to) {
    for (int n = from; n < to; ++n) ASSERT_TRUE(stream.pushPacket(packet(n))) << n;
  }
  static std::vector<std::uint64_t> seqs(const StreamRead& read) {
    std::vector<std::uint64_t> out;
    for (const auto& p : read.packets) out.push_back(p.seq);
    return out;
  }

  // Ring budget of 20 packets and lag limit of 8 packets. For example, after 24 pushes the ring
  // holds seqs 4 to 23, and a lagging reader may only skip to a seq of 16 or above.
  LiveAsfStream stream{LiveStreamLimits{20 * 512, 8 * 512}};
};

// A packet one byte shorter than the header's packet size, bytes that do not parse, and a 100-byte
// header are all refused. A refused header leaves the earlier one in place.
TEST_F(LiveAsfStreamTest, RefusesPacketsItCannotServe) {
  LiveAsfStream fresh;
  EXPECT_FALSE(fresh.pushPacket(packet(0))) << "no header yet";
  Bytes shorter = packet(0);
  shorter.pop_back();
  EXPECT_FALSE(stream.pushPacket(shorter));
  Bytes garbage(512, 0xFF);
  EXPECT_FALSE(stream.pushPacket(garbage));
  EXPECT_FALSE(stream.setHeader(Bytes(100, 0)));
  EXPECT_NE(stream.header(), nullptr) << "a bad header keeps the stream";
}

TEST_F(LiveAsfStreamTest, SendTimesStartAtZeroDespiteTheEncoderOffset) {
  push(0, 3);
  // The cursor is built by hand at seq 0 of the current generation so that all three packets are
  // read.
  StreamCursor cursor{stream.join().cursor.generation, 0, false};
  const StreamRead read = stream.read(cursor, 1 << 20);
  ASSERT_EQ(read.packets.size(), 3u);
  // kOffset has been subtracted, so packet n maps to 100 n.
  for (int n = 0; n < 3; ++n) EXPECT_EQ(test::sendTimeOf(*read.packets[n].bytes), 100u * n);
}

// Key frames are at seqs 0 and 4, so a reader joining after seqs 0 to 6 starts at 4. The cursor is
// advanced by each read, which is why the second read yields only the new seq 7.
TEST_F(LiveAsfStreamTest, ANewReaderStartsAtTheNewestKeyFrame) {
  push(0, 7);
  StreamJoin join = stream.join();
  ASSERT_NE(join.header, nullptr);
  EXPECT_EQ(test::readField(join.header->bytes(), test::kFpFlags, 4) & 1, 1u);
  EXPECT_EQ(seqs(stream.read(join.cursor, 1 << 20)), (std::vector<std::uint64_t>{4, 5, 6}));
  push(7, 8);
  EXPECT_EQ(seqs(stream.read(join.cursor, 1 << 20)), (std::vector<std::uint64_t>{7}));
  // With nothing new to give, the read reports Live rather than Ended.
  EXPECT_EQ(stream.read(join.cursor, 1 << 20).status, Status::Live);
}

// Seqs follow push order, not n: packet(1) is seq 0, packet(2) is seq 1, and packet(4), a key
// frame, is seq 2.
TEST_F(LiveAsfStreamTest, BeforeAnyKeyFrameAReaderWaitsForOne) {
  LiveAsfStream s;
  ASSERT_TRUE(s.setHeader(test::makeHeader()));
  ASSERT_TRUE(s.pushPacket(packet(1)));
  StreamCursor cursor = s.join().cursor;
  EXPECT_TRUE(s.read(cursor, 1 << 20).packets.empty());
  ASSERT_TRUE(s.pushPacket(packet(2)));
  ASSERT_TRUE(s.pushPacket(packet(4)));
  EXPECT_EQ(seqs(s.read(cursor, 1 << 20)), (std::vector<std::uint64_t>{2})) << "packet 4 is seq 2";
}

// A read returns at least one packet even when maxBytes is smaller, and it stops once maxBytes is
// reached. The second read, from seq 1, takes two 512-byte packets (1024 bytes, the second
// crossing 1000) and then stops.
TEST_F(LiveAsfStreamTest, ReadStopsNearMaxBytes) {
  push(0, 4);
  StreamCursor cursor = stream.join().cursor;
  EXPECT_EQ(stream.read(cursor, 1).packets.size(), 1u) << "at least one packet";
  EXPECT_EQ(stream.read(cursor, 1000).packets.size(), 2u);
}

TEST_F(LiveAsfStreamTest, ALaggingReaderSkipsToAKeyFrameWithinReach) {
  push(0, 1);
  StreamCursor cursor = stream.join().cursor;
  push(1, 11);  // the reader is 11 packets behind; 8 are allowed
  // The cursor is at seq 0 and the end is at seq 11, so only seqs 3 and up lie within 8 packets.
  // The first key frame there is 4.
  EXPECT_EQ(stream.read(cursor, 1 << 20).packets.front().seq, 4u);
  push(11, 24);
  StreamCursor dropped{cursor.generation, 1, false};  // its packets left the ring
  // Seq 1 has already left the 20-packet ring (end 24, begin 4). Only seqs 16 and up lie within
  // the lag limit, and 16 is a key frame.
  EXPECT_EQ(stream.read(dropped, 1 << 20).packets.front().seq, 16u);
}

TEST_F(LiveAsfStreamTest, AReaderWithNoKeyFrameInReachWaitsForTheNextOne) {
  // The lag limit here is 4 packets, so a reader at seq 0 with its end at seq 10 has no key frame
  // within reach and gets nothing until seq 11, a key frame, arrives.
  LiveAsfStream s{LiveStreamLimits{20 * 512, 4 * 512}};
  ASSERT_TRUE(s.setHeader(test::makeHeader()));
  ASSERT_TRUE(s.pushPacket(packet(0)));
  StreamCursor cursor = s.join().cursor;
  for (int n : {1, 2, 3, 5, 6, 7, 9, 10, 11}) ASSERT_TRUE(s.pushPacket(packet(n)));  // no key frames
  EXPECT_TRUE(s.read(cursor, 1 << 20).packets.empty());
  ASSERT_TRUE(s.pushPacket(packet(13)));
  ASSERT_TRUE(s.pushPacket(packet(16)));
  EXPECT_EQ(seqs(s.read(cursor, 1 << 20)), (std::vector<std::uint64_t>{11})) << "packet 16 is seq 11";
}

// After endOfStream, pushes are refused but the packets already held are still delivered. Only
// after them does a read report Ended.
TEST_F(LiveAsfStreamTest, EndOfStreamEndsReadersAfterTheirLastPacket) {
  push(0, 2);
  StreamCursor cursor = stream.join().cursor;
  stream.endOfStream();
  EXPECT_FALSE(stream.pushPacket(packet(2)));
  EXPECT_EQ(stream.read(cursor, 1 << 20).packets.size(), 2u);
  EXPECT_EQ(stream.read(cursor, 1 << 20).status, Status::Ended);
  EXPECT_TRUE(stream.join().ended);
  // Once the stream has ended, even an identical header starts a new generation, so the old cursor
  // reads Replaced.
  ASSERT_TRUE(stream.setHeader(test::makeHeader())) << "the same header after the end starts anew";
  EXPECT_FALSE(stream.join().ended);
  EXPECT_EQ(stream.read(cursor, 1 << 20).status, Status::Replaced);
}

TEST_F(LiveAsfStreamTest, ANewHeaderReplacesTheStreamTheSameOneDoesNot) {
  push(0, 2);
  StreamCursor cursor = stream.join().cursor;
  // Before any end, setting an identical header keeps the generation, so the cursor still reads
  // its two packets.
  ASSERT_TRUE(stream.setHeader(test::makeHeader()));
  EXPECT_EQ(stream.read(cursor, 1 << 20).packets.size(), 2u);
  test::SampleHeader other;
  other.preroll = 3000;
  ASSERT_TRUE(stream.setHeader(test::makeHeader(other)));
  EXPECT_EQ(stream.read(cursor, 1 << 20).status, Status::Replaced);
  push(4, 5);
  StreamCursor fresh = stream.join().cursor;
  const StreamRead read = stream.read(fresh, 1 << 20);
  ASSERT_EQ(read.packets.size(), 1u);
  // packet(4) carries kOffset + 400 but maps to 0 because the new generation rebases from its own
  // first packet.
  EXPECT_EQ(test::sendTimeOf(*read.packets[0].bytes), 0u) << "send times restart with the stream";
}

// Packets whose key frame starts after a P frame: a reader's first packet
// (at joining, and where a lagging reader skips to) begins with the key
// frame; the packets after it, and the other readers', are untouched.
TEST_F(LiveAsfStreamTest, AReaderStartsWithTheKeyFrameNotThePayloadsAheadOfIt) {
  // Each mixed packet holds a payload without the key-frame flag, followed by one flagged when n
  // is a multiple of 4.
  const auto mixed = [](int n) {
    test::SamplePacket p;
    p.sendTime = kOffset + 100u * n;
    p.payloads = {{1, false, 0, false, 80}, {1, n % 4 == 0, 0, false, 80}};
    return test::makePacket(p);
  };
  for (int n = 0; n < 3; ++n) ASSERT_TRUE(stream.pushPacket(mixed(n)));
  StreamCursor cursor = stream.join().cursor;
  StreamCursor behind{cursor.generation, 1, false};
  // The reader joins at seq 0, the only key frame among seqs 0 to 2. Its first packet is rebuilt
  // to hold the key-frame payload alone and is still 512 bytes long.
  const StreamRead read = stream.read(cursor, 1 << 20);
  ASSERT_EQ(seqs(read), (std::vector<std::uint64_t>{0, 1, 2}));
  const auto first = AsfPacketReader::payloads(*read.packets[0].bytes);
  ASSERT_TRUE(first);
  ASSERT_EQ(first->size(), 1u);
  EXPECT_TRUE((*first)[0].keyFrame);
  EXPECT_EQ(read.packets[0].bytes->size(), 512u);
  EXPECT_EQ(AsfPacketReader::payloads(*read.packets[1].bytes)->size(), 2u) << "later packets as they came";
  EXPECT_EQ(AsfPacketReader::payloads(*stream.read(behind, 1 << 20).packets[0].bytes)->size(), 2u)
      << "a reader already past its start is not rebuilt for";

  // After this read the cursor sits at seq 3 and the end is seq 14. Within 8 packets only seqs 6
  // and up are reachable, so the reader skips to key frame 8, again trimmed to one payload.
  for (int n = 3; n < 14; ++n) ASSERT_TRUE(stream.pushPacket(mixed(n)));  // the cursor lags past its limit
  const StreamRead skipped = stream.read(cursor, 1 << 20);
  ASSERT_FALSE(skipped.packets.empty());
  EXPECT_EQ(skipped.packets[0].seq % 4, 0u);
  EXPECT_EQ(AsfPacketReader::payloads(*skipped.packets[0].bytes)->size(), 1u);
}

}  // namespace
}  // namespace net
