/*
 * Tests that AsfHeader::parse turns a muxer-written header into its broadcast form and rejects
 * malformed input. Each test builds a header from a test::SampleHeader shape with
 * test::makeHeader, parses it, and reads fields back with test::readField at fixed offsets. The
 * first test rebuilds the expected bytes by applying the same writes to the input, so any other
 * byte that parse alters fails the comparison. A parameterized table feeds each broken variant to
 * parse and expects an empty result.
 */
#include "net/AsfHeader.h"

#include <gtest/gtest.h>

#include <functional>

#include "AsfSamples.h"
#include "net/LittleEndian.h"

namespace net {
namespace {

using test::Bytes;

TEST(AsfHeader, BroadcastFormZeroesSizesAndDurationsAndKeepsTheRest) {
  test::SampleHeader shape;
  const Bytes in = test::makeHeader(shape);
  const auto header = AsfHeader::parse(in);
  ASSERT_TRUE(header);
  const Bytes& out = header->bytes();
  ASSERT_EQ(out.size(), in.size());
  EXPECT_EQ(header->packetSize(), 512u);
  EXPECT_EQ(test::readField(out, test::kFpFlags, 4), 0x1u) << "broadcast set, seekable cleared";
  for (std::size_t field : {test::kFpFileSize, test::kFpDataPackets, test::kFpPlayDuration, test::kFpSendDuration})
    EXPECT_EQ(test::readField(out, field, 8), 0u) << "field at " << field;
  EXPECT_EQ(test::readField(out, test::kFpPreroll, 8), 5000u);
  // The data object starts kDataObjectStart bytes before the end of the output. Its layout is a
  // 16-byte GUID, an 8-byte size at +16, a 16-byte file ID, then the 8-byte packet count at +40.
  const std::size_t data = out.size() - AsfHeader::kDataObjectStart;
  EXPECT_EQ(test::readField(out, data + 16, 8), 0u) << "data object size unknown";
  EXPECT_EQ(test::readField(out, data + 40, 8), 0u) << "no data packet count";
  // Everything outside the patched fields is the muxer's.
  Bytes expected = in;
  for (std::size_t field : {test::kFpFileSize, test::kFpDataPackets, test::kFpPlayDuration, test::kFpSendDuration})
    writeLE(expected.data() + field, 8, 0);
  writeLE(expected.data() + test::kFpFlags, 4, 1);
  writeLE(expected.data() + data + 16, 8, 0);
  writeLE(expected.data() + data + 40, 8, 0);
  EXPECT_EQ(out, expected);
}

// parse keeps only the bytes up to the data object's fixed start. The 300 appended bytes of 0x82
// must be dropped, so the output is exactly as long as the built header.
TEST(AsfHeader, BytesAfterTheDataObjectStartAreNotPartOfTheHeader) {
  Bytes in = test::makeHeader();
  const std::size_t size = in.size();
  in.insert(in.end(), 300, 0x82);
  const auto header = AsfHeader::parse(in);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->bytes().size(), size);
}

// Only stream 2 is flagged in the first shape, so it alone is an entry stream. No stream is
// flagged in the second shape, so every stream becomes an entry stream, which here is just stream
// 3.
TEST(AsfHeader, EntryStreamsAreTheVideoStreamsOrAllWithoutVideo) {
  test::SampleHeader both;
  both.streams = {{1, false}, {2, true}};
  const auto av = AsfHeader::parse(test::makeHeader(both));
  ASSERT_TRUE(av);
  EXPECT_FALSE(av->entryStreams().test(1));
  EXPECT_TRUE(av->entryStreams().test(2));

  test::SampleHeader audio;
  audio.streams = {{3, false}};
  const auto a = AsfHeader::parse(test::makeHeader(audio));
  ASSERT_TRUE(a);
  EXPECT_TRUE(a->entryStreams().test(3));
  EXPECT_EQ(a->entryStreams().count(), 1u);
}

// Names one malformed input, built lazily by make. PrintTo lets gtest print the name instead of
// the struct's bytes.
struct BadHeader {
  const char* name;
  std::function<Bytes()> make;
  friend void PrintTo(const BadHeader& c, std::ostream* os) { *os << c.name; }
};

// Builds a header from a shape that edit changes, for faults in fields that makeHeader writes
// itself.
Bytes withHeaderFields(std::function<void(test::SampleHeader&)> edit) {
  test::SampleHeader shape;
  edit(shape);
  return test::makeHeader(shape);
}

// Corrupts the finished bytes of the default header, for faults in the structure rather than in a
// field value.
Bytes edited(std::function<void(Bytes&)> edit) {
  Bytes b = test::makeHeader();
  edit(b);
  return b;
}

class AsfHeaderRejects : public ::testing::TestWithParam<BadHeader> {};

TEST_P(AsfHeaderRejects, Malformed) { EXPECT_FALSE(AsfHeader::parse(GetParam().make())); }

// Offset 16 is the header object's size after its GUID, and kFilePropertiesAt + 16 is the file
// properties object's size. ~0ull probes overflow when sizes are added. b.size() - 50 hits the
// data object GUID's first byte. With the default 512-byte packets, VariablePacketSize leaves the
// minimum at 512, so min and max differ.
INSTANTIATE_TEST_SUITE_P(
    Table, AsfHeaderRejects,
    ::testing::Values(
        BadHeader{"Empty", [] { return Bytes{}; }},
        BadHeader{"NotAnAsfHeader", [] { return edited([](Bytes& b) { b[0] ^= 0xFF; }); }},
        BadHeader{"CutInsideDataObject", [] { return edited([](Bytes& b) { b.pop_back(); }); }},
        BadHeader{"HeaderSizeBeyondBytes", [] { return edited([](Bytes& b) { writeLE(b.data() + 16, 8, b.size()); }); }},
        BadHeader{"HeaderSizeHuge", [] { return edited([](Bytes& b) { writeLE(b.data() + 16, 8, ~0ull); }); }},
        BadHeader{"NoDataObject", [] { return edited([](Bytes& b) { b[b.size() - 50] ^= 0xFF; }); }},
        BadHeader{"NoFileProperties", [] { return edited([](Bytes& b) { b[test::kFilePropertiesAt] ^= 0xFF; }); }},
        BadHeader{"ObjectSizeZero", [] { return edited([](Bytes& b) { writeLE(b.data() + test::kFilePropertiesAt + 16, 8, 0); }); }},
        BadHeader{"ObjectOverrunsHeader", [] { return edited([](Bytes& b) { writeLE(b.data() + test::kFilePropertiesAt + 16, 8, 5000); }); }},
        BadHeader{"FilePropertiesTooShort", [] { return edited([](Bytes& b) { writeLE(b.data() + test::kFilePropertiesAt + 16, 8, 60); }); }},
        BadHeader{"VariablePacketSize", [] { return withHeaderFields([](auto& s) { s.maxPacketSize = 1024; }); }},
        BadHeader{"PacketSizeZero", [] { return withHeaderFields([](auto& s) { s.minPacketSize = s.maxPacketSize = 0; }); }},
        BadHeader{"PacketTooLargeForAChunk", [] { return withHeaderFields([](auto& s) { s.minPacketSize = s.maxPacketSize = 65528; }); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace net
