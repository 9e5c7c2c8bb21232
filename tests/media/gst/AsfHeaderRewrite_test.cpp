/*
 * Checks AsfHeaderRewrite against headers that GStreamer's asfmux really writes. A rewrite is
 * built from a WMProfileTable row with ForProfile, and Reserve tells how much padding to ask the
 * muxer for. Rewrite then fills that space in place with a codec list, stream bit rates and the
 * profile's rate fields, keeping the header's size and the data object where they were.
 * MendLateWrite restores the maximum bit rate in the muxer's later write of File Properties, and
 * only after a Rewrite has run.
 */
#include "media/gst/AsfHeaderRewrite.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <tuple>
#include <utility>
#include <string>
#include <vector>

#include "media/gst/AsfHeaderView.h"
#include "media/gst/WMProfileTable.h"
#include "net/AsfGuids.h"
#include "net/LittleEndian.h"

namespace {

using namespace media::gst;
using gsttest::kCodecList;
using gsttest::kHeaderExtension;
using gsttest::kPadding;
using gsttest::kStreamBitrates;
using net::readLE;
using Bytes = std::vector<std::uint8_t>;

// Positions in WMProfileTable used by the tests below.
constexpr std::size_t kVideoOnly56 = 23, kHandheld255 = 0, kFairQuality = 24;

// The header GStreamer's muxer writes for a short test stream of the given
// kinds, with `padding` bytes reserved: the muxer's own layout, not ours.
Bytes MuxedHeader(bool audio, bool video, std::uint64_t padding) {
  std::string line = "asfmux name=mux padding=" + std::to_string(padding) + " ! appsink name=out sync=false";
  if (video)
    line += " videotestsrc num-buffers=5 ! video/x-raw,width=320,height=240,framerate=15/1 ! avenc_wmv2 ! mux.";
  // Each source sends 5 buffers, and sync=false lets the appsink take them as fast as they come.
  // The first sample is the muxer's header, which ends with the data object's 50-byte head.
  if (audio) line += " audiotestsrc num-buffers=5 ! audio/x-raw,rate=22050,channels=2 ! avenc_wmav2 ! mux.";
  GError* error = nullptr;
  GstElement* pipeline = gst_parse_launch(line.c_str(), &error);
  // A launch error fails the calling test and gives an empty header, which each caller asserts
  // against.
  if (error) {
    ADD_FAILURE() << error->message;
    g_error_free(error);
    return {};
  }
  GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "out");
  gst_element_set_state(pipeline, GST_STATE_PLAYING);
  Bytes bytes;
  // Waits at most 10 seconds for the first sample, and the answer stays empty if none comes.
  if (GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 10 * GST_SECOND)) {
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    bytes.resize(gst_buffer_get_size(buffer));
    gst_buffer_extract(buffer, 0, bytes.data(), bytes.size());
    gst_sample_unref(sample);
  }
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(sink);
  gst_object_unref(pipeline);
  return bytes;
}

struct ProfileRow {
  const char* name;
  std::size_t profile;
  bool audio, video;  // the streams the muxer was given
  // Expected at offset 100 of the File Properties object, where 0 means no maximum is stated.
  std::uint32_t maxBitRate;
  // Codec list entries as AsfHeaderView renders them, stream number first.
  std::vector<std::string> codecs;
  std::map<unsigned, std::uint32_t> bitrates;
  // Whether a Padding object remains, that is, whether the reserved space was larger than the new
  // objects need.
  bool paddingLeft;
};
void PrintTo(const ProfileRow& row, std::ostream* out) { *out << row.name; }

class AsfHeaderRewriteProfiles : public ::testing::TestWithParam<ProfileRow> {};

TEST_P(AsfHeaderRewriteProfiles, TheReservedSpaceTakesTheObjectsAndNothingMoves) {
  const ProfileRow& row = GetParam();
  const WMProfileSettings& profile = WMProfileTable::At(row.profile);
  AsfHeaderRewrite rewrite = AsfHeaderRewrite::ForProfile(profile);
  // The muxer is asked to leave Reserve bytes of padding, so the rewrite has room for its objects
  // without moving the data object.
  Bytes header = MuxedHeader(row.audio, row.video, rewrite.Reserve());
  ASSERT_FALSE(header.empty());
  const Bytes muxed = header;
  ASSERT_TRUE(rewrite.Rewrite(header));

  const gsttest::AsfHeaderView before(muxed), after(header);
  ASSERT_EQ(header.size(), muxed.size());
  EXPECT_EQ(after.size, before.size) << "the data object stays where the muxer put it";
  // The last 50 bytes, the data object's head, must be byte for byte the muxer's.
  EXPECT_TRUE(std::equal(header.end() - 50, header.end(), muxed.end() - 50));
  // The header's object count must match the objects actually found after objects are added and
  // padding shrinks or goes.
  EXPECT_EQ(after.count, after.order.size());
  EXPECT_EQ(after.Has(kPadding), row.paddingLeft);
  ASSERT_TRUE(after.Has(kCodecList) && after.Has(kStreamBitrates));
  EXPECT_EQ(after.At(net::kAsfFilePropertiesObject, 100, 4), row.maxBitRate);
  EXPECT_EQ(after.Codecs(), row.codecs);
  EXPECT_EQ(after.Bitrates(), row.bitrates);
  // Offsets 40 and 52 of each stream's extended properties both hold its rate, and offsets 44 and
  // 56 both hold the profile's buffer window in milliseconds.
  for (const auto& [stream, rate] : row.bitrates) {
    EXPECT_EQ(after.Extended(stream, 40, 4), rate) << "data bit rate of stream " << stream;
    EXPECT_EQ(after.Extended(stream, 52, 4), rate);
    EXPECT_EQ(after.Extended(stream, 44, 4), static_cast<std::uint32_t>(profile.bufferWindowMs));
    EXPECT_EQ(after.Extended(stream, 56, 4), static_cast<std::uint32_t>(profile.bufferWindowMs));
  }
  // Everything the muxer wrote before its header extension is as it was,
  // but for the maximum bit rate.
  const std::size_t extension = after.Offset(kHeaderExtension);
  // The object count at bytes 24 to 27 and the 4-byte maximum bit rate are zeroed in both copies,
  // so only those two fields may differ in the compared prefix.
  const std::size_t maxBitRate = after.Offset(net::kAsfFilePropertiesObject) + 100;
  Bytes expected(muxed.begin(), muxed.begin() + extension), got(header.begin(), header.begin() + extension);
  for (std::size_t field : {std::size_t{24} /* object count */, maxBitRate})
    for (std::size_t i = 0; i < 4; ++i) expected[field + i] = got[field + i] = 0;
  EXPECT_EQ(got, expected);
}

// Stream numbers follow the muxer: its video pad comes first in these
// launch lines, so video is stream 1 and audio stream 2.
INSTANTIATE_TEST_SUITE_P(
    Profiles, AsfHeaderRewriteProfiles,
    ::testing::Values(
        ProfileRow{"VideoOnly56FillsItExactly", kVideoOnly56, false, true, 52'000,
                   {"1:Windows Media Video 8:WMV2"}, {{1, 52'000}}, false},
        ProfileRow{"AudioAndVideo", kHandheld255, true, true, 237'000,
                   {"1:Windows Media Video 8:WMV2", "2:Windows Media Audio 8:353"}, {{1, 205'000}, {2, 32'000}},
                   false},
        // A stream never connected is not in the file: what it would have
        // taken stays padding.
        ProfileRow{"AudioLeftOut", kHandheld255, false, true, 205'000, {"1:Windows Media Video 8:WMV2"},
                   {{1, 205'000}}, true},
        // A quality profile has no rate beforehand: no maximum is stated.
        ProfileRow{"QualityVideo", kFairQuality, false, true, 0, {"1:Windows Media Video 8:WMV2"}, {{1, 0}}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AsfHeaderRewrite, FrameTimeIsTheProfilesRateIn100NanosecondUnitsRounded) {
  // Frame time is 10,000,000 divided by the frame rate, rounded. For example, 15 per second gives
  // 666,666.67, hence 666,667, stored as 8 bytes at offset 76 of stream 1's extended properties.
  for (const auto& [profile, expected] : {std::pair{kVideoOnly56, 666'667u}, std::pair{std::size_t{11}, 333'667u}}) {
    AsfHeaderRewrite rewrite = AsfHeaderRewrite::ForProfile(WMProfileTable::At(profile));
    Bytes header = MuxedHeader(false, true, rewrite.Reserve());
    ASSERT_TRUE(rewrite.Rewrite(header));
    EXPECT_EQ(gsttest::AsfHeaderView(header).Extended(1, 76, 8), expected) << "profile " << profile;
  }
}

TEST(AsfHeaderRewrite, WithoutReservedSpaceOnlyTheFieldsInPlaceAreWritten) {
  AsfHeaderRewrite rewrite = AsfHeaderRewrite::ForProfile(WMProfileTable::At(kVideoOnly56));
  // With no padding there is no room for a codec list, but the File Properties maximum and the
  // stream's data rate are still overwritten where they already are.
  Bytes header = MuxedHeader(false, true, 0);
  const Bytes muxed = header;
  ASSERT_TRUE(rewrite.Rewrite(header));
  const gsttest::AsfHeaderView after(header);
  EXPECT_EQ(header.size(), muxed.size());
  EXPECT_FALSE(after.Has(kCodecList));
  EXPECT_EQ(after.At(net::kAsfFilePropertiesObject, 100, 4), 52'000u);
  EXPECT_EQ(after.Extended(1, 40, 4), 52'000u);

  Bytes again = header;
  // Rewriting an already rewritten header must leave it byte for byte the same.
  ASSERT_TRUE(rewrite.Rewrite(again));
  EXPECT_EQ(again, header) << "a second rewrite changes nothing";
}

TEST(AsfHeaderRewrite, AHeaderItCannotReadIsLeftAlone) {
  AsfHeaderRewrite rewrite = AsfHeaderRewrite::ForProfile(WMProfileTable::At(kVideoOnly56));
  const Bytes muxed = MuxedHeader(false, true, rewrite.Reserve());
  ASSERT_FALSE(muxed.empty());
  // Each case corrupts one 4-byte little-endian field of a good header. Offset 16 is the header
  // object's own size, and 30 + 16 is the size of the first object after the 30-byte header object
  // head. A size of 10 is below the 24-byte GUID and size of any object head, and 0xFFFF or
  // 0xFFFFFF runs past the buffer.
  for (const auto& [what, at, value] : {std::tuple{"object past the header", std::size_t{30 + 16}, 0xFFFFu},
                                        std::tuple{"object shorter than its head", std::size_t{30 + 16}, 10u},
                                        std::tuple{"header size past the buffer", std::size_t{16}, 0xFFFFFFu}}) {
    Bytes header = muxed;
    net::writeLE(header.data() + at, 4, value);
    const Bytes broken = header;
    // Rewrite must answer false and leave every byte as it was.
    EXPECT_FALSE(rewrite.Rewrite(header)) << what;
    EXPECT_EQ(header, broken) << what;
  }
  // Twenty bytes cannot hold the 30-byte header object head.
  Bytes tooShort(muxed.begin(), muxed.begin() + 20);
  EXPECT_FALSE(rewrite.Rewrite(tooShort));
}

// At the stop the muxer writes the File Properties again from its file
// size on, with no maximum bit rate; only that write is mended.
TEST(AsfHeaderRewrite, TheMuxersLateWriteGetsTheMaximumBitRateBack) {
  AsfHeaderRewrite rewrite = AsfHeaderRewrite::ForProfile(WMProfileTable::At(kVideoOnly56));
  Bytes late(64, 0);
  // MendLateWrite takes the write's file offset and its bytes. Before any Rewrite it has no
  // maximum to restore.
  EXPECT_FALSE(rewrite.MendLateWrite(30 + 40, late)) << "no header rewritten yet";
  Bytes header = MuxedHeader(false, true, rewrite.Reserve());
  ASSERT_TRUE(rewrite.Rewrite(header));

  // The write starts at 30 + 40, the File Properties file size field just after the 30-byte header
  // object head. The maximum bit rate, at object offset 100, therefore falls 60 bytes into the
  // buffer.
  EXPECT_TRUE(rewrite.MendLateWrite(30 + 40, late));
  EXPECT_EQ(readLE(late.data() + 60, 4), 52'000u);
  Bytes elsewhere(32, 0);
  // header.size() - 50 + 16 is the size field of the data object, whose head fills the last 50
  // bytes, and a write there is left alone.
  EXPECT_FALSE(rewrite.MendLateWrite(header.size() - 50 + 16, elsewhere)) << "the data object's write";
  EXPECT_EQ(elsewhere, Bytes(32, 0));
  Bytes shortWrite(8, 0);
  // Eight bytes from the file size on cannot reach the maximum bit rate 60 bytes in, so nothing is
  // mended.
  EXPECT_FALSE(rewrite.MendLateWrite(30 + 40, shortWrite));
}

}  // namespace
