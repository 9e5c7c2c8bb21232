/*
 * Runs a live GStreamer pipeline whose streamable asfmux output reaches an appsink. AsfAppSinkFeed
 * takes that sink's output and hands the header, packets and end of stream to ChannelOne, which
 * passes them to channel 1 of an AsfStreamServer listening on a port of its choosing. SetUp builds
 * the feed, attaches and opens the server, and only then sets the pipeline playing. The tests
 * connect plain clients, framed NSPlayer-style clients, and ffprobe or ffmpeg through run.
 */
#include "media/gst/AsfAppSinkFeed.h"

#include <gst/app/gstappsink.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

#include "net/AsfHeader.h"
#include "net/AsfPacketReader.h"
#include "net/AsfStreamServer.h"
#include "net/AsfStreamTarget.h"
#include "net/LittleEndian.h"
#include "support/TestHttpClient.h"

namespace media::gst {
namespace {

using namespace std::chrono_literals;
using net::AsfHeader;
using net::AsfPacketReader;
using net::AsfStreamServer;
using net::AsfStreamTarget;
using net::readLE;
using net::test::TestHttpClient;

// A minimal HTTP/1.0 request without player headers, which the tests use as a plain client.
const std::string kGet = "GET / HTTP/1.0\r\nUser-Agent: test\r\n\r\n";

// Runs a command line under a time limit and answers its standard output.
std::string run(const std::string& command) {
  std::string out;
  // timeout 30 bounds a stuck tool, and 2>&1 folds its error output into the answer so that
  // failure messages show the tool's complaints. If popen fails, the answer is empty.
  if (FILE* pipe = ::popen(("timeout 30 " + command + " 2>&1").c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0;) out.append(buffer, n);
    ::pclose(pipe);
  }
  return out;
}

// The feed's target: channel 1 of a server.
class ChannelOne : public AsfStreamTarget {
 public:
  explicit ChannelOne(AsfStreamServer& server) : server_(server) {}
  // Each call forwards to channel 1 and returns the server's own result, so a refusal by the
  // server reaches the feed unchanged.
  bool setHeader(std::span<const std::uint8_t> header) override { return server_.setHeader(1, header); }
  bool pushPacket(std::span<const std::uint8_t> packet) override { return server_.pushPacket(1, packet); }
  void endOfStream() override { server_.endOfStream(1); }

 private:
  AsfStreamServer& server_;
};

// The writer's network branch, live: a 56 kbps WMV8 stream muxed for
// streaming into an appsink that feeds a server on a free port.
class AsfAppSinkFeedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GError* error = nullptr;
    // is-live=true makes the test source produce frames in real time at the 15 per second of its
    // caps, the way a camera would.
    pipeline = gst::ElementRef::Adopt(gst_parse_launch(
        "videotestsrc is-live=true pattern=ball ! video/x-raw,width=320,height=240,framerate=15/1 ! "
        "videoconvert ! avenc_wmv2 bitrate=56000 ! asfmux streamable=true ! appsink name=net",
        &error));
    ASSERT_TRUE(pipeline) << (error ? error->message : "");
    sink = gst::ElementRef::Adopt(gst_bin_get_by_name(GST_BIN(pipeline.get()), "net"));
    feed = std::make_unique<AsfAppSinkFeed>(sink.get(), target);
    // attach is expected to answer 1. Below, a third player is refused once two are playing.
    ASSERT_EQ(server.attach(1, 2), 1u);
    // open fills p with the port it listens on, and a false result counts as success here.
    std::uint32_t p = 0;
    ASSERT_FALSE(server.open(p));
    port = static_cast<std::uint16_t>(p);
    ASSERT_NE(gst_element_set_state(pipeline.get(), GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);
  }
  void TearDown() override {
    // The pipeline is stopped before the feed is destroyed and the server closed, so no sample
    // arrives at a feed or target that is going away.
    if (pipeline) gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    feed.reset();
    server.close();
  }
  std::string url(const char* scheme) const {
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(port) + "/";
  }
  // A plain client holding the header and the first packet.
  std::unique_ptr<TestHttpClient> plainClient() {
    auto c = std::make_unique<TestHttpClient>(port);
    c->send(kGet);
    // Waits for the HTTP head plus 30 body bytes, enough to read the header object's 8-byte size
    // at body offset 16. It is done once the header, the data object's 50-byte head and one
    // 4800-byte packet are in. For example, a 5,000-byte header needs 9,850 body bytes.
    c->readUntil([](const std::string& r) {
      const auto body = r.find("\r\n\r\n");
      if (body == std::string::npos || r.size() < body + 4 + 30) return false;
      const auto headerSize = readLE(reinterpret_cast<const std::uint8_t*>(r.data()) + body + 4 + 16, 8);
      return r.size() >= body + 4 + headerSize + 50 + 4800;
    }, 10s);
    return c;
  }

  AsfStreamServer server;
  ChannelOne target{server};
  gst::ElementRef pipeline, sink;
  std::unique_ptr<AsfAppSinkFeed> feed;
  std::uint16_t port = 0;
};

TEST_F(AsfAppSinkFeedTest, PlainClientsGetABroadcastHeaderAndSendTimesNearZero) {
  std::this_thread::sleep_for(1500ms);  // join a stream that has been running
  auto c = plainClient();
  const std::string body = c->body();
  const auto header = AsfHeader::parse({reinterpret_cast<const std::uint8_t*>(body.data()), body.size()});
  ASSERT_TRUE(header) << c->received().substr(0, 300);
  EXPECT_EQ(header->packetSize(), 4800u);
  // The first packet follows the header directly and is exactly packetSize bytes long.
  const auto packet = std::span(reinterpret_cast<const std::uint8_t*>(body.data()), body.size())
                          .subspan(header->bytes().size(), header->packetSize());
  const auto info = AsfPacketReader(header->entryStreams()).read(packet);
  ASSERT_TRUE(info);
  EXPECT_TRUE(info->startsKeyFrame) << "clients start at the newest key frame";
  EXPECT_LT(info->sendTime, 10'000u) << "the encoder's offset of 1000 hours is gone";
  EXPECT_EQ(std::string(body.data(), header->bytes().size()),
            std::string(header->bytes().begin(), header->bytes().end()))
      << "the header as served is already in broadcast form";
}

TEST_F(AsfAppSinkFeedTest, FfmpegDecodesPlainAndFramedStreamsPastTheStatedDataSize) {
  // Hostile connections first: the server must still serve real players.
  std::vector<std::unique_ptr<TestHttpClient>> crowd;
  // Odd-numbered connections send 5000 bytes of 0x01, and even ones send an unfinished HTTP/1.1
  // request. All of them are held open while the real players run.
  for (int i = 0; i < 50; ++i) {
    crowd.push_back(std::make_unique<TestHttpClient>(port));
    crowd.back()->send(i % 2 ? std::string(5000, '\x01') : std::string("GET / HTTP/1.1\r\nX: "));
  }
  for (const char* scheme : {"http", "mmsh"}) {
    // The http and mmsh URLs name the same port, so both schemes reach the one server.
    const std::string probe = run("ffprobe -v error -show_entries stream=codec_name,width,height -of csv=p=0 " + url(scheme));
    EXPECT_NE(probe.find("wmv2,320,240"), std::string::npos) << scheme << ": " << probe;
    // Three seconds of frames: a live stream states no end.
    const std::string frames = run("ffmpeg -hide_banner -nostats -v error -i " + url(scheme) +
                                   " -t 3 -f null - -progress pipe:1 | grep '^frame=' | tail -1");
    // Only the last 'frame=N' progress line is kept, and 'frame=' is 6 characters long, so
    // substr(6) is the count. Three seconds at 15 per second would be 45 frames, and at least 30
    // must decode.
    ASSERT_EQ(frames.rfind("frame=", 0), 0u) << scheme << ": " << frames;
    EXPECT_GE(std::stoi(frames.substr(6)), 30) << scheme << ": " << frames;
  }
}

TEST_F(AsfAppSinkFeedTest, WithMaxUsersPlayingOneMoreGets503AndTheOthersKeepReceiving) {
  auto first = plainClient();
  auto second = plainClient();
  ASSERT_TRUE(second->body().size() > 4800);
  // playingClients can lag behind the clients' reads, so it is polled 100 times at 10 ms, about
  // one second.
  for (int i = 0; i < 100 && server.playingClients() != 2; ++i) std::this_thread::sleep_for(10ms);
  ASSERT_EQ(server.playingClients(), 2u);
  // ffprobe over mmsh becomes a third player, and its output only has to contain a 5XX status.
  const std::string probe = run("ffprobe -v error -show_streams " + url("mmsh"));
  EXPECT_NE(probe.find("5XX"), std::string::npos) << "its describe passes, its play is refused: " << probe;
  // A plain third client must get a 503 head and then see the connection closed within five
  // seconds.
  TestHttpClient third(port);
  third.send(kGet);
  ASSERT_TRUE(third.waitClosed(5s));
  EXPECT_EQ(third.head().rfind("HTTP/1.0 503 Service Unavailable\r\n", 0), 0u) << third.received();
  // Counting from the shorter of the two received streams, each earlier client must still gain two
  // more 4800-byte packets, showing the refusals did not stall them.
  const std::size_t had = std::min(first->received().size(), second->received().size());
  EXPECT_TRUE(first->readAtLeast(had + 2 * 4800, 10s));
  EXPECT_TRUE(second->readAtLeast(had + 2 * 4800, 10s));
}

TEST_F(AsfAppSinkFeedTest, EndOfStreamReachesFramedPlayersAndAGoneFeedFeedsNothing) {
  TestHttpClient play(port);
  // An NSPlayer user agent with xPlayStrm=1 asks for the framed form. End of stream is sent only
  // after two framed chunks have arrived past the HTTP head.
  play.send("GET / HTTP/1.0\r\nUser-Agent: NSPlayer/7.10\r\nPragma: xPlayStrm=1\r\n\r\n");
  ASSERT_TRUE(play.readUntil([](const std::string& r) { return net::test::parseFramed(r.substr(std::min(r.size(), r.find("\r\n\r\n") + 4))).size() >= 2; }, 10s));
  gst_element_send_event(pipeline.get(), gst_event_new_eos());
  ASSERT_TRUE(play.waitClosed(10s));
  const auto chunks = net::test::parseFramed(play.body());
  // At least three chunks are needed: an 'H' header first, data in between and an 'E' end last.
  ASSERT_GE(chunks.size(), 3u);
  EXPECT_EQ(chunks.front().type, 'H');
  EXPECT_EQ(chunks.back().type, 'E');

  // With the feed destroyed, nothing forwards the restarted pipeline's output, so channel 1 has no
  // stream and a new client is refused with 503.
  feed.reset();
  gst_element_set_state(pipeline.get(), GST_STATE_NULL);
  gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
  TestHttpClient late(port);
  late.send(kGet);
  ASSERT_TRUE(late.waitClosed(5s));
  EXPECT_EQ(late.head().rfind("HTTP/1.0 503", 0), 0u) << "the stream ended and nothing feeds a new one";
}

}  // namespace
}  // namespace media::gst
