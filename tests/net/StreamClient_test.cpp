/*
 * Tests a client connection over a nonblocking UNIX socket pair, driven by times the test passes
 * in. A request is read until it is complete and answered, after which the write side is shut and
 * the client lingers until the peer closes. A client may instead wait and then stream packets from
 * a live stream. Each phase has a deadline from ClientTimeouts, and expire() reports when the
 * server must answer or closes the client.
 */
#include "net/StreamClient.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <string>

#include "AsfSamples.h"

namespace net {
namespace {

using namespace std::chrono_literals;
using Phase = StreamClient::Phase;
using Clock = StreamClient::Clock;

// A client on one end of a socket pair; the test plays the peer. Time is the
// test's: nothing here sleeps.
class StreamClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, fds), 0);
    peer = UniqueFd(fds[1]);
    client = std::make_unique<StreamClient>(UniqueFd(fds[0]), 1024, timeouts, t0);
  }
  // The whole text must go out in one send, or the test fails.
  void peerSends(const std::string& text) { ASSERT_EQ(::send(peer.get(), text.data(), text.size(), 0), ssize_t(text.size())); }
  std::string peerReads() {
    std::string all;
    char buf[65536];
    // Drains everything available; recv returns -1 once the nonblocking socket is empty.
    for (ssize_t n; (n = ::recv(peer.get(), buf, sizeof(buf), MSG_DONTWAIT)) > 0;) all.append(buf, n);
    return all;
  }
  bool peerSeesEnd() {
    char c;
    // A zero return means the client shut its write side; no data or an error gives a nonzero
    // result.
    return ::recv(peer.get(), &c, 1, MSG_DONTWAIT) == 0;
  }

  ClientTimeouts timeouts{1000ms, 3000ms, 500ms};
  Clock::time_point t0 = Clock::now();
  UniqueFd peer;
  std::unique_ptr<StreamClient> client;
};

TEST_F(StreamClientTest, ACompleteRequestIsHandedToTheServerOnce) {
  peerSends("GET / HTTP/1.0\r\n");
  // onReadable returns true only once the blank line has completed the request.
  EXPECT_FALSE(client->onReadable(t0));
  peerSends("\r\n");
  EXPECT_TRUE(client->onReadable(t0));
  EXPECT_EQ(client->parser().state(), HttpRequestParser::State::Complete);
  client->answer("HTTP/1.0 204 No Content\r\n\r\n", t0);
  EXPECT_EQ(peerReads(), "HTTP/1.0 204 No Content\r\n\r\n");
  EXPECT_TRUE(peerSeesEnd()) << "write side shut after the answer";
  EXPECT_EQ(client->phase(), Phase::Lingering);
  peerSends("more bytes are dropped");
  // While lingering, incoming bytes are discarded and never reported as a request.
  EXPECT_FALSE(client->onReadable(t0));
  peer.reset();
  // The peer's close is seen as end of file, which closes the client.
  client->onReadable(t0);
  EXPECT_EQ(client->phase(), Phase::Closed);
}

TEST_F(StreamClientTest, ARequestNotCompleteInTimeExpires) {
  peerSends("GET / HT");
  EXPECT_FALSE(client->onReadable(t0));
  // The request deadline counts from the client's creation at t0.
  EXPECT_EQ(client->deadline(), t0 + timeouts.request);
  EXPECT_FALSE(client->expire(t0 + timeouts.request - 1ms));
  // expire() is true exactly at the deadline and not 1 ms before it.
  EXPECT_TRUE(client->expire(t0 + timeouts.request)) << "the server answers 408";
  client->answer("HTTP/1.0 408 Request Timeout\r\n\r\n", t0 + 1s);
  EXPECT_EQ(client->deadline(), t0 + 1s + timeouts.linger) << "the peer gets a bounded time to close";
  client->expire(t0 + 1s + timeouts.linger);
  EXPECT_EQ(client->phase(), Phase::Closed);
}

TEST_F(StreamClientTest, AWaitingClientExpiresAfterTheStallTime) {
  // A waiting client already counts as playing, and its deadline is the stall time.
  client->wait(StreamRequestKind::PlainPlay, 7, 1, t0);
  EXPECT_TRUE(client->isPlaying());
  EXPECT_FALSE(client->expire(t0 + timeouts.stall - 1ms));
  EXPECT_TRUE(client->expire(t0 + timeouts.stall)) << "the server answers 503";
}

// A peer that takes nothing: the queue stays bounded and the client goes
// after the stall time without progress.
TEST_F(StreamClientTest, APeerThatStopsReadingIsDroppedNotBuffered) {
  const int small = 4096;
  ::setsockopt(client->fd(), SOL_SOCKET, SO_SNDBUF, &small, sizeof(small));
  // Limits of 16 MiB keep the stream from dropping anything, so any bound on the queue comes from
  // the client itself.
  LiveAsfStream stream(LiveStreamLimits{1u << 24, 1u << 24});
  ASSERT_TRUE(stream.setHeader(test::makeHeader()));
  client->wait(StreamRequestKind::PlainPlay, 1, 1, t0);
  StreamJoin join = stream.join();
  client->startStreaming("HTTP/1.0 200 OK\r\n\r\n", join.header->bytes(), join.cursor, t0);
  for (int n = 0; n < 2000; ++n) {
    test::SamplePacket p;
    p.payloads = {{1, n % 10 == 0, 0}};
    ASSERT_TRUE(stream.pushPacket(test::makePacket(p)));
    client->pump(stream, t0 + 1ms);
    ASSERT_LE(client->queuedBytes(), 96u * 1024) << "packet " << n;
  }
  EXPECT_EQ(client->phase(), Phase::Streaming);
  // The client is still streaming with data pending. Its deadline is at most one stall time after
  // the last pump, and expiring there closes it.
  ASSERT_TRUE(client->wantsWrite());
  const auto due = client->deadline();
  ASSERT_TRUE(due);
  EXPECT_LE(*due, t0 + 1ms + timeouts.stall);
  client->expire(*due);
  EXPECT_EQ(client->phase(), Phase::Closed);
}

TEST_F(StreamClientTest, EndingAFramedPlayerSendsEndOfStream) {
  LiveAsfStream stream;
  ASSERT_TRUE(stream.setHeader(test::makeHeader()));
  client->wait(StreamRequestKind::FramedPlay, 1, 1, t0);
  client->startStreaming("HEAD\r\n\r\n", {}, stream.join().cursor, t0);
  client->end(t0);
  // With an empty header, nothing comes between the answer and the 8-byte end chunk.
  EXPECT_EQ(peerReads(), std::string("HEAD\r\n\r\n") + std::string("\x24" "E\x04\0\0\0\0\0", 8));
  EXPECT_EQ(client->phase(), Phase::Lingering);
}

}  // namespace
}  // namespace net
