/*
 * Tests AsfKeyFrameTrim::fromKeyFrame, which takes a packet and the streams being played and
 * either returns a same-size packet that begins at a key frame's payload or returns nothing. Each
 * case trims with stream 1 as the only entry stream. The result is read back with AsfPacketReader
 * to check the streams and key flags left, that the first payload starts an object, and that the
 * send time survives. The test also checks that the kept payload bytes are copied unchanged.
 */
#include "net/AsfKeyFrameTrim.h"

#include <gtest/gtest.h>

#include "AsfSamples.h"
#include "net/AsfPacketReader.h"

namespace net {
namespace {

using test::Bytes;
using test::SamplePayload;

// Stream 1 is the only entry stream for every trim case.
std::bitset<128> streamOne() { return std::bitset<128>().set(1); }

// makePacket's packet without its padding length field: built 2 bytes too
// long with no padding, then the field is cut out.
Bytes withoutPaddingField(std::vector<SamplePayload> payloads) {
  test::SamplePacket shape;
  shape.sendTime = 4321;
  shape.payloads = std::move(payloads);
  Bytes p = test::makePacket(shape);
  // 514 is two bytes over 512, so removing the two-byte field below leaves a 512-byte packet.
  EXPECT_EQ(p.size(), 514u) << "payload lengths must fill the packet";
  p[3] &= ~0x18;                    // padding length type 0
  p.erase(p.begin() + 7, p.begin() + 9);  // after EC (3), flags (2), length (2)
  return p;
}

// rebuilt is whether fromKeyFrame should return a packet at all.
struct TrimCase {
  const char* name;
  Bytes packet;
  bool rebuilt;
  std::vector<std::pair<unsigned, bool>> kept;  // stream and key flag of each payload left
};
void PrintTo(const TrimCase& c, std::ostream* os) { *os << c.name; }

// The fixed send time 4321 lets the test check that trimming keeps it.
Bytes sample(std::vector<SamplePayload> payloads, bool errorCorrection = true) {
  test::SamplePacket shape;
  shape.sendTime = 4321;
  shape.errorCorrection = errorCorrection;
  shape.payloads = std::move(payloads);
  return test::makePacket(shape);
}

class AsfKeyFrameTrimCases : public ::testing::TestWithParam<TrimCase> {};

TEST_P(AsfKeyFrameTrimCases, LeavesOutWhatPrecedesTheKeyFrameAndKeepsThePacketReadable) {
  const TrimCase& c = GetParam();
  const auto trimmed = AsfKeyFrameTrim::fromKeyFrame(c.packet, streamOne());
  ASSERT_EQ(trimmed.has_value(), c.rebuilt);
  if (!c.rebuilt) return;
  ASSERT_EQ(trimmed->size(), c.packet.size());
  const auto payloads = AsfPacketReader::payloads(*trimmed);
  ASSERT_TRUE(payloads);
  ASSERT_EQ(payloads->size(), c.kept.size());
  for (std::size_t i = 0; i < c.kept.size(); ++i) {
    EXPECT_EQ((*payloads)[i].stream, c.kept[i].first) << i;
    EXPECT_EQ((*payloads)[i].keyFrame, c.kept[i].second) << i;
  }
  EXPECT_TRUE((*payloads)[0].startsObject());
  const auto info = AsfPacketReader(streamOne()).read(*trimmed);
  ASSERT_TRUE(info);
  EXPECT_TRUE(info->startsKeyFrame);
  EXPECT_EQ(info->sendTime, 4321u);
  // The kept payloads' bytes are unchanged, the rest is padding.
  const auto before = AsfPacketReader::payloads(c.packet);
  // The kept payloads are the last kept.size() of the original, so this picks the key payload. For
  // example, TailOfAFrameAndAnotherStream has 4 payloads and keeps 2, so the index is 2.
  const auto& key = (*before)[before->size() - c.kept.size()];
  const auto& first = (*payloads)[0];
  // The original bytes from the key payload to the end of the last payload must match the trimmed
  // packet from its first payload on.
  EXPECT_TRUE(std::equal(c.packet.begin() + key.begin, c.packet.begin() + before->back().end,
                         trimmed->begin() + first.begin));
}

// The third payload field is the offset into its object, and nonzero means a continuation.
// Trimming fails when nothing precedes the key frame, when the key frame only continues, when the
// key frame's stream is not played, or when the bytes do not parse.
INSTANTIATE_TEST_SUITE_P(
    Table, AsfKeyFrameTrimCases,
    ::testing::Values(
        TrimCase{"WholeFrameBeforeTheKeyFrame", sample({{1, false, 0}, {1, true, 0}}), true, {{1, true}}},
        TrimCase{"TailOfAFrameAndAnotherStream", sample({{1, false, 300}, {2, false, 0}, {1, true, 0}, {2, true, 0}}),
                 true, {{1, true}, {2, true}}},
        TrimCase{"NoErrorCorrection", sample({{1, false, 50}, {1, true, 0, true, 60}}, false), true, {{1, true}}},
        TrimCase{"NoPaddingFieldGetsOne", withoutPaddingField({{1, false, 0, false, 100}, {1, true, 0, false, 364}}),
                 true, {{1, true}}},
        TrimCase{"KeyFrameFirst", sample({{1, true, 0}, {1, false, 0}}), false, {}},
        TrimCase{"OnlyAKeyFrameTail", sample({{1, false, 0}, {1, true, 200}}), false, {}},
        TrimCase{"KeyFrameOfAStreamNotPlayed", sample({{1, false, 0}, {3, true, 0}}), false, {}},
        TrimCase{"SinglePayload", sample({{1, true, 0}}), false, {}},
        TrimCase{"Garbage", Bytes(512, 0xFF), false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace net
