/*
 * Tests a ring that numbers each pushed packet with a rising seq, drops the oldest packets to stay
 * within a byte budget, and answers lookups by seq. It also measures a seq's lag in bytes up to
 * the end and finds key frames within a lag limit.
 */
#include "net/PacketRing.h"

#include <gtest/gtest.h>

namespace net {
namespace {

PacketBytes bytesOf(std::size_t n) { return std::make_shared<const std::vector<std::uint8_t>>(n, 0); }

// Ten packets of 100 bytes with key frames at 2 and 6, in a ring of 1000.
class PacketRingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 10; ++i) ring.push(bytesOf(100), i == 2 || i == 6);
  }
  PacketRing ring{1000};
};

TEST_F(PacketRingTest, FindsHeldPacketsAndMeasuresLag) {
  EXPECT_EQ(ring.beginSeq(), 0u);
  EXPECT_EQ(ring.endSeq(), 10u);
  ASSERT_NE(ring.find(6), nullptr);
  EXPECT_TRUE(ring.find(6)->startsKeyFrame);
  EXPECT_EQ(ring.find(10), nullptr);
  // lagBytes(seq) counts the bytes from seq to the end: seq 9 lags 100, seq 0 lags 1000, and the
  // end seq 10 lags 0.
  EXPECT_EQ(ring.lagBytes(9), 100u);
  EXPECT_EQ(ring.lagBytes(0), 1000u);
  EXPECT_EQ(ring.lagBytes(10), 0u);
  EXPECT_EQ(ring.newestKeyFrame(), 6u);
}

TEST_F(PacketRingTest, KeyFrameFromHonoursTheLagLimit) {
  EXPECT_EQ(ring.keyFrameFrom(0, 1000), 2u);
  EXPECT_EQ(ring.keyFrameFrom(3, 1000), 6u);
  // keyFrameFrom returns the first key frame at or after the given seq whose lag fits the limit.
  // Packet 2 lags 800 bytes and packet 6 lags 400.
  EXPECT_EQ(ring.keyFrameFrom(0, 500), 6u) << "packet 2 lags by 800 bytes";
  EXPECT_EQ(ring.keyFrameFrom(0, 300), std::nullopt);
  EXPECT_EQ(ring.keyFrameFrom(7, 1000), std::nullopt);
}

TEST_F(PacketRingTest, BudgetDropsTheOldestAndKeepsCounting) {
  ring.push(bytesOf(250), false);
  // 1250 bytes exceed the budget of 1000, and dropping seqs 0, 1 and 2 leaves 950.
  EXPECT_EQ(ring.beginSeq(), 3u) << "1250 bytes held: three packets go";
  EXPECT_EQ(ring.heldBytes(), 950u);
  EXPECT_EQ(ring.find(2), nullptr);
  EXPECT_GT(ring.lagBytes(2), ring.lagBytes(3)) << "a dropped packet lags more than anything held";
  EXPECT_EQ(ring.keyFrameFrom(0, 10'000), 6u);

  ring.push(bytesOf(5000), false);
  // A lone 5000-byte packet is kept even though it exceeds the budget. The key frame at 6 is gone
  // with the rest.
  EXPECT_EQ(ring.beginSeq(), 11u) << "a packet above the budget stays alone";
  EXPECT_EQ(ring.newestKeyFrame(), std::nullopt);

  ring.clear();
  EXPECT_EQ(ring.heldBytes(), 0u);
  ring.push(bytesOf(1), true);
  // clear() empties the ring but keeps the seq count, so the next packet is seq 12.
  EXPECT_EQ(ring.find(12)->seq, 12u);
}

}  // namespace
}  // namespace net
