/*
 * Tests AsfStreamServer over loopback sockets, with TestHttpClient playing the viewer. The fixture
 * attaches channel 1 with two client places, opens the server on a port it chooses and keeps that
 * port, then feeds it the synthetic header and packets from AsfSamples, where every fourth packet
 * carries a key frame. The tests cover plain and framed answers, client limits, requests that
 * arrive before the header, disconnect and close, several channels and their watch callbacks,
 * malformed and hostile connections, slow readers and the log lines. Server work happens on its
 * own threads, so tests poll with eventually or wait on the client.
 */
#include "net/AsfStreamServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

#include "AsfSamples.h"
#include "net/AsfHeader.h"
#include "support/TestHttpClient.h"

namespace net {
namespace {

using namespace std::chrono_literals;
using test::Bytes;
using test::TestHttpClient;

const std::string kDescribe =
    "GET / HTTP/1.1\r\nAccept: */*\r\nUser-Agent: NSPlayer/4.1.0.3856\r\nHost: 127.0.0.1\r\n"
    "Pragma: no-cache,rate=1.000000,stream-time=0,stream-offset=0:0,request-context=1,max-duration=0\r\n"
    "Pragma: xClientGUID={c77e7400-738a-11d2-9add-0020af0a3278}\r\nConnection: Close\r\n\r\n";
const std::string kPlay =
    "GET / HTTP/1.1\r\nAccept: */*\r\nUser-Agent: NSPlayer/4.1.0.3856\r\nHost: 127.0.0.1\r\n"
    "Pragma: no-cache,rate=1.000000,request-context=2\r\nPragma: xPlayStrm=1\r\n"
    "Pragma: stream-switch-count=1\r\nPragma: stream-switch-entry=ffff:1:0 \r\n"
    "Pragma: no-cache,rate=1.000000,stream-time=0Connection: Close\r\n\r\n";
// A plain request; it gets an unframed video/x-ms-asf stream.
const std::string kGet = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: Lavf/60\r\n\r\n";

// The answer head is complete once the blank line has arrived.
bool hasHead(const std::string& r) { return r.find("\r\n\r\n") != std::string::npos; }

// A server on a free port with two client places, short timeouts and a
// synthetic stream of 512-byte packets with a key frame every fourth packet.
class AsfStreamServerTest : public ::testing::Test {
 protected:
  static ServerLimits shortLimits() {
    ServerLimits limits;
    // Kept short so the 408 and stall tests finish inside their waits of a few seconds.
    limits.timeouts = {400ms, 1000ms, 300ms};
    limits.stream = {64 * 512, 16 * 512};
    return limits;
  }
  void SetUp() override {
    // Asks for channel 1 with two places; the return value is the channel actually given.
    ASSERT_EQ(server.attach(1, 2), 1u);
    std::uint32_t p = 0;
    // Port 0 asks for any free port and open writes the chosen one back; a false error code means
    // success.
    ASSERT_FALSE(server.open(p));
    ASSERT_NE(p, 0u);
    port = static_cast<std::uint16_t>(p);
  }
  void startStream(int packets) {
    ASSERT_TRUE(server.setHeader(1, test::makeHeader()));
    push(0, packets);
  }
  void push(int from, int to) {
    for (int n = from; n < to; ++n) ASSERT_TRUE(server.pushPacket(1, packet(n)));
    // Records where the next push should continue, so later helpers keep packet numbers in order.
    next = to;
  }
  static Bytes packet(int n) {
    test::SamplePacket p;
    // A large base makes rebasing visible: packet n goes out with send time 100 * n counted from
    // the first packet kept, e.g. packet 4 as 400.
    p.sendTime = 3'600'000'000u + 100u * n;
    p.payloads = {{1, n % 4 == 0, 0}};
    return test::makePacket(p);
  }
  static std::string broadcastHeader() {
    // Clients receive the header as AsfHeader rebuilds it, not the raw bytes from makeHeader, so
    // answers are compared with this.
    const Bytes h = AsfHeader::parse(test::makeHeader())->bytes();
    return std::string(h.begin(), h.end());
  }
  template <class Pred>
  static bool eventually(Pred pred, std::chrono::milliseconds timeout = 3s) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!pred()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(5ms);
    }
    return true;
  }
  // A plain client that has its answer head, the header and one packet.
  std::unique_ptr<TestHttpClient> playingPlainClient() {
    auto c = std::make_unique<TestHttpClient>(port);
    c->send(kGet);
    c->readUntil([](const std::string& r) { return hasHead(r); });
    // The head, the broadcast header and one 512-byte packet.
    c->readAtLeast(c->head().size() + broadcastHeader().size() + 512);
    return c;
  }
  void expectServesARealClient() {
    if (!server.setHeader(1, test::makeHeader())) ADD_FAILURE() << "header";
    // Any four consecutive packet numbers include one divisible by four, so a new client always
    // has a key frame to start from.
    push(next, next + 4);
    auto c = playingPlainClient();
    // rfind at position 0 is a starts-with test.
    EXPECT_EQ(c->head().rfind("HTTP/1.0 200 OK\r\n", 0), 0u) << c->received().substr(0, 200);
    EXPECT_GE(c->body().size(), broadcastHeader().size() + 512);
  }

  AsfStreamServer server{shortLimits()};
  std::uint16_t port = 0;
  int next = 0;
};

TEST_F(AsfStreamServerTest, PlainClientGetsTheBroadcastHeaderThenPacketsFromTheNewestKeyFrame) {
  startStream(7);
  TestHttpClient c(port);
  c.send(kGet);
  // Seven packets hold key frames at 0 and 4, so a new client gets the header and then packets 4,
  // 5 and 6.
  const std::size_t expected = broadcastHeader().size() + 3 * 512;
  ASSERT_TRUE(c.readUntil([&](const std::string& r) { return hasHead(r) && r.size() >= r.find("\r\n\r\n") + 4 + expected; }));
  EXPECT_EQ(c.head(),
            "HTTP/1.0 200 OK\r\nContent-Type: video/x-ms-asf\r\nCache-Control: no-cache\r\nConnection: close\r\n\r\n");
  const std::string body = c.body();
  EXPECT_EQ(body.substr(0, broadcastHeader().size()), broadcastHeader());
  for (int i = 0; i < 3; ++i) {
    const std::string p = body.substr(broadcastHeader().size() + 512 * i, 512);
    EXPECT_EQ(test::sendTimeOf(Bytes(p.begin(), p.end())), 400u + 100u * i) << "packet " << 4 + i << " rebased";
  }
  push(7, 8);
  // readAtLeast counts every received byte, the head included.
  EXPECT_TRUE(c.readAtLeast(c.head().size() + expected + 512)) << "live packets follow";
  EXPECT_TRUE(eventually([&] { return server.playingClients() == 1; }));
}

TEST_F(AsfStreamServerTest, FramedDescribeGetsTheHeaderAndIsClosedPlayGetsTheStream) {
  startStream(6);
  TestHttpClient describe(port);
  describe.send(kDescribe);
  ASSERT_TRUE(describe.waitClosed());
  const std::string head = describe.head();
  EXPECT_NE(head.find("Content-Type: application/vnd.ms.wms-hdr.asfv1\r\n"), std::string::npos) << head;
  // The header plus 12 bytes of framing.
  EXPECT_NE(head.find("Content-Length: " + std::to_string(12 + broadcastHeader().size()) + "\r\n"), std::string::npos);
  EXPECT_NE(head.find("features=\"broadcast\""), std::string::npos);
  EXPECT_NE(head.find("Pragma: no-cache, client-id="), std::string::npos);
  EXPECT_NE(head.find("Server: "), std::string::npos);
  EXPECT_NE(head.find("Cache-Control: no-cache\r\n"), std::string::npos);
  const auto described = test::parseFramed(describe.body());
  ASSERT_EQ(described.size(), 1u);
  EXPECT_EQ(described[0].type, 'H');
  EXPECT_EQ(described[0].payload, broadcastHeader());
  EXPECT_EQ(described[0].packetSize, described[0].length);

  TestHttpClient play(port);
  play.send(kPlay);
  ASSERT_TRUE(play.readUntil([](const std::string& r) {
    return hasHead(r) && test::parseFramed(r.substr(r.find("\r\n\r\n") + 4)).size() >= 3;
  }));
  EXPECT_NE(play.head().find("Content-Type: application/x-mms-framed\r\n"), std::string::npos);
  EXPECT_EQ(play.head().find("Content-Length"), std::string::npos);
  EXPECT_TRUE(eventually([&] { return server.playingClients() == 1; }));
  server.endOfStream(1);
  ASSERT_TRUE(play.waitClosed());
  const auto chunks = test::parseFramed(play.body());
  // Six packets with the newest key frame at 4 give the header, packets 4 and 5, and the end
  // chunk.
  ASSERT_EQ(chunks.size(), 4u);
  EXPECT_EQ(chunks[0].payload, described[0].payload) << "same header on describe and play";
  for (int i = 1; i <= 2; ++i) {
    EXPECT_EQ(chunks[i].type, 'D');
    // Data chunks are 8 bytes longer than the 512-byte packet.
    EXPECT_EQ(chunks[i].locationId, 3u + i) << "the broadcast's packet number";
    EXPECT_EQ(chunks[i].length, 512 + 8);
    EXPECT_EQ(chunks[i].packetSize, 512 + 8);
  }
  EXPECT_EQ(chunks[3].type, 'E');
  EXPECT_EQ(chunks[3].payload, std::string(4, '\0'));
}

TEST_F(AsfStreamServerTest, OneMoreThanMaxUsersGets503AndTheOthersGoOn) {
  startStream(4);
  auto first = playingPlainClient();
  auto second = playingPlainClient();
  ASSERT_TRUE(eventually([&] { return server.playingClients() == 2; }));
  TestHttpClient third(port);
  // Both places are taken, so a play request is refused.
  third.send(kPlay);
  ASSERT_TRUE(third.waitClosed());
  EXPECT_EQ(third.head().rfind("HTTP/1.0 503 Service Unavailable\r\n", 0), 0u) << third.received();

  TestHttpClient describe(port), log(port), other(port);
  describe.send(kDescribe);
  log.send("POST /log HTTP/1.0\r\nUser-Agent: NSPlayer/7\r\nContent-Length: 5\r\n\r\nstats");
  other.send("GET /favicon.ico HTTP/1.1\r\n\r\n");
  // Describe, log and unknown paths are answered even while the places are full, because none of
  // them takes a place.
  for (auto* c : {&describe, &log, &other}) ASSERT_TRUE(c->waitClosed());
  EXPECT_EQ(describe.head().rfind("HTTP/1.0 200 OK", 0), 0u);
  EXPECT_EQ(log.head().rfind("HTTP/1.0 204 No Content", 0), 0u);
  EXPECT_EQ(other.head().rfind("HTTP/1.0 404 Not Found", 0), 0u);

  // Both clients sent the same request to the same stream, so the byte count of the first sets the
  // bar for both.
  const std::size_t had = first->received().size();
  push(4, 6);
  EXPECT_TRUE(first->readAtLeast(had + 2 * 512));
  EXPECT_TRUE(second->readAtLeast(had + 2 * 512));
  EXPECT_EQ(server.playingClients(), 2u);

  first->close();
  ASSERT_TRUE(eventually([&] { return server.playingClients() == 1; }));
  auto again = playingPlainClient();
  // The place freed by closing the first client is given to a new one.
  EXPECT_EQ(again->head().rfind("HTTP/1.0 200 OK", 0), 0u) << "a freed place is taken again";
}

TEST_F(AsfStreamServerTest, RequestsBeforeTheHeaderWaitForIt) {
  TestHttpClient c(port);
  c.send(kGet);
  ASSERT_TRUE(eventually([&] { return server.playingClients() == 1; }));
  // A client that came before the header counts as playing, but it receives nothing, not even its
  // answer head.
  EXPECT_FALSE(c.readAtLeast(1, 50ms));
  startStream(1);
  // 80 is below the 93-byte answer head, so this wait needs the header and a packet as well.
  EXPECT_TRUE(c.readAtLeast(broadcastHeader().size() + 512 + 80));
  EXPECT_EQ(c.head().rfind("HTTP/1.0 200 OK", 0), 0u);
}

TEST_F(AsfStreamServerTest, DisconnectEndsEveryClientAndKeepsServing) {
  startStream(4);
  auto plain = playingPlainClient();
  TestHttpClient framed(port);
  framed.send(kPlay);
  ASSERT_TRUE(framed.readUntil([](const std::string& r) { return hasHead(r) && r.size() > r.find("\r\n\r\n") + 600; }));
  // Ends every client; the framed one still gets its end chunk, and the server keeps accepting.
  server.disconnect();
  EXPECT_TRUE(plain->waitClosed());
  ASSERT_TRUE(framed.waitClosed());
  const auto chunks = test::parseFramed(framed.body());
  ASSERT_FALSE(chunks.empty());
  EXPECT_EQ(chunks.back().type, 'E');
  expectServesARealClient();
}

TEST_F(AsfStreamServerTest, ASecondServerCannotOpenTheSamePortUntilTheFirstCloses) {
  AsfStreamServer other;
  std::uint32_t same = port;
  // An error_code is true when it holds an error: the port is taken by the fixture's server.
  EXPECT_TRUE(other.open(same));
  EXPECT_FALSE(other.isOpen());
  std::uint32_t again = 0;
  // Opening a server that is already open is refused.
  EXPECT_EQ(server.open(again), std::make_error_code(std::errc::device_or_resource_busy));
  std::uint32_t tooLarge = 70000;
  // 70000 is beyond the 16-bit port range.
  EXPECT_EQ(other.open(tooLarge), std::make_error_code(std::errc::invalid_argument));

  startStream(4);
  auto c = playingPlainClient();
  server.close();
  EXPECT_FALSE(server.isOpen());
  EXPECT_TRUE(c->waitClosed()) << "close ends the clients";
  // Close also drops every connection.
  EXPECT_EQ(server.connections(), 0u);
  same = port;
  EXPECT_FALSE(other.open(same)) << "the port is free again";
  other.close();
  server.close();
}

// A writer whose server could not open its port goes on streaming into it:
// nobody can be served, so nothing is kept, and once open its first client
// starts at the next key frame instead of at one from before.
TEST_F(AsfStreamServerTest, AClosedServerKeepsNoPacketsForLaterClients) {
  AsfStreamServer other{shortLimits()};
  std::uint32_t same = port;
  ASSERT_TRUE(other.open(same));
  ASSERT_EQ(other.attach(1, 1), 1u);
  ASSERT_TRUE(other.setHeader(1, test::makeHeader()));
  // While the server is closed, pushPacket returns false, meaning the packet was not kept.
  for (int n = 0; n < 7; ++n) EXPECT_FALSE(other.pushPacket(1, packet(n))) << "packet " << n << " kept";

  server.close();
  std::uint32_t taken = port;
  ASSERT_FALSE(other.open(taken));
  TestHttpClient c(port);
  c.send(kGet);
  ASSERT_TRUE(c.readUntil([](const std::string& r) { return hasHead(r); }));
  // Packet 7 is the first one kept, so send times are rebased from it and key frame 8 goes out as
  // 100.
  for (int n = 7; n < 10; ++n) EXPECT_TRUE(other.pushPacket(1, packet(n)));
  ASSERT_TRUE(c.readAtLeast(c.head().size() + broadcastHeader().size() + 2 * 512));
  const std::string body = c.body();
  const std::string first = body.substr(broadcastHeader().size(), 512);
  EXPECT_EQ(test::sendTimeOf(Bytes(first.begin(), first.end())), 100u) << "packet 8, the first key frame after opening";
  other.close();
}

// Channel 3 beside the fixture's channel 1, told apart by its header.
class AsfStreamServerChannels : public AsfStreamServerTest {
 protected:
  // A different preroll gives channel 3 a header that differs from channel 1's.
  static test::SampleHeader thirdShape() {
    test::SampleHeader shape;
    shape.preroll = 3000;
    return shape;
  }
  static std::string headerOf(const Bytes& header) {
    const Bytes h = AsfHeader::parse(header)->bytes();
    return std::string(h.begin(), h.end());
  }
  // The answer to a GET of path, once closed or once it has its head and
  // the header.
  std::unique_ptr<TestHttpClient> get(const std::string& path) {
    auto c = std::make_unique<TestHttpClient>(port);
    c->send("GET " + path + " HTTP/1.0\r\n\r\n");
    // Waits up to 1 s for the head and 200 body bytes; refused answers are shorter and are checked
    // for closing.
    c->readUntil([](const std::string& r) { return hasHead(r) && r.size() > r.find("\r\n\r\n") + 4 + 200; }, 1s);
    return c;
  }
  void startThird(int packets) {
    ASSERT_TRUE(server.setHeader(3, test::makeHeader(thirdShape())));
    for (int n = 0; n < packets; ++n) ASSERT_TRUE(server.pushPacket(3, packet(n)));
  }
};

TEST_F(AsfStreamServerChannels, EachPathServesItsChannelAndTheRootTheFirstAttached) {
  ASSERT_EQ(server.attach(3, 1), 3u);
  startStream(4);
  startThird(4);
  // Channel 2 is not attached, so nothing is kept for it.
  EXPECT_FALSE(server.pushPacket(2, packet(0))) << "a channel not attached keeps nothing";

  struct Case {
    std::string path;
    std::string status;
    std::string header;  // empty: no stream
  };
  const std::vector<Case> cases = {
      {"/", "200 OK", broadcastHeader()},
      {"/1", "200 OK", broadcastHeader()},
      {"/3?x=1", "200 OK", headerOf(test::makeHeader(thirdShape()))},
      {"/2", "404 Not Found", ""},
      {"/4", "404 Not Found", ""},
      {"/5", "404 Not Found", ""},
      {"/12", "404 Not Found", ""},
  };
  // Holds the clients that got a stream, in case order: "/", "/1", "/3?x=1"; so open[2] is channel
  // 3's viewer.
  std::vector<std::unique_ptr<TestHttpClient>> open;
  for (const Case& c : cases) {
    auto client = get(c.path);
    EXPECT_EQ(client->head().rfind("HTTP/1.0 " + c.status + "\r\n", 0), 0u) << c.path << "\n" << client->received();
    if (!c.header.empty()) {
      EXPECT_EQ(client->body().substr(0, c.header.size()), c.header) << c.path;
      open.push_back(std::move(client));
    } else {
      ASSERT_TRUE(client->waitClosed()) << c.path;
    }
  }
  {
    auto notRecording = get("/2");
    ASSERT_TRUE(notRecording->waitClosed());
    EXPECT_EQ(notRecording->body(), "This channel is not recording.\n");
    EXPECT_NE(notRecording->head().find("Content-Type: text/plain"), std::string::npos);
  }
  // The "/" and "/1" viewers both count for channel 1.
  EXPECT_EQ(server.playingClients(1), 2u);
  EXPECT_EQ(server.playingClients(3), 1u);

  // Channel 3's one place is taken; channel 1's are too, and a new client of
  // either gets 503 while the others go on.
  for (const char* path : {"/3", "/"}) {
    auto refused = get(path);
    ASSERT_TRUE(refused->waitClosed()) << path;
    EXPECT_EQ(refused->head().rfind("HTTP/1.0 503", 0), 0u) << path;
  }
  const std::size_t had = open[2]->received().size();
  ASSERT_TRUE(server.pushPacket(3, packet(4)));
  EXPECT_TRUE(open[2]->readAtLeast(had + 512)) << "channel 3 goes on";

  // Channel 1 stops: its clients end, its path answers 404, and "/" is
  // channel 3 now.
  server.detach(1);
  EXPECT_TRUE(open[0]->waitClosed());
  EXPECT_TRUE(open[1]->waitClosed());
  EXPECT_EQ(get("/1")->head().rfind("HTTP/1.0 404", 0), 0u);
  // Channel 3's single place is taken by open[2], so a second place lets "/" be served.
  server.setMaximumClients(3, 2);
  const auto root = get("/");
  EXPECT_EQ(root->body().substr(0, headerOf(test::makeHeader(thirdShape())).size()),
            headerOf(test::makeHeader(thirdShape())));
  // Channel 1 is free again after detach, so 0 gets it.
  EXPECT_EQ(server.attach(0, 2), 1u) << "the lowest free channel";
  EXPECT_EQ(server.attach(3, 2), 2u) << "a taken channel gives the next free one";
  EXPECT_EQ(server.attach(0, 2), 4u);
  EXPECT_EQ(server.attach(0, 2), 0u) << "all four taken";
}

TEST_F(AsfStreamServerChannels, TheWatchHearsOfViewersAndOfAJoinWithoutAKeyFrame) {
  std::mutex mutex;
  std::vector<std::size_t> counts;
  int wanted = 0;
  ChannelWatch watch;
  // The watch callbacks are called from server threads, so they lock the mutex.
  watch.viewersChanged = [&](std::size_t n) {
    std::lock_guard lock(mutex);
    counts.push_back(n);
  };
  watch.keyFrameWanted = [&] {
    std::lock_guard lock(mutex);
    ++wanted;
  };
  ASSERT_EQ(server.attach(3, 2, watch), 3u);
  // Three packets starting with a key frame, so the first viewer starts without asking for one.
  startThird(3);  // packet 0 is a key frame
  auto first = get("/3");
  ASSERT_TRUE(eventually([&] { return server.playingClients(3) == 1; }));
  first->close();
  ASSERT_TRUE(eventually([&] {
    std::lock_guard lock(mutex);
    return counts == std::vector<std::size_t>{1, 0};
  }));
  {
    std::lock_guard lock(mutex);
    EXPECT_EQ(wanted, 0) << "a key frame was held";
  }
  // The last viewer gone, the held packets go with it: the next viewer waits
  // for a key frame, and one is asked for.
  auto second = get("/3");
  ASSERT_TRUE(eventually([&] {
    std::lock_guard lock(mutex);
    return wanted == 1;
  }));
  ASSERT_TRUE(second->readAtLeast(second->head().size() + headerOf(test::makeHeader(thirdShape())).size()));
  const std::size_t had = second->received().size();
  ASSERT_TRUE(server.pushPacket(3, packet(5)));
  // Packet 5 is not a key frame, so it is held back.
  EXPECT_FALSE(second->readAtLeast(had + 512, 100ms)) << "no key frame yet";
  ASSERT_TRUE(server.pushPacket(3, packet(8)));
  // Packet 8 is a key frame, so delivery starts with it.
  EXPECT_TRUE(second->readAtLeast(had + 512));
  server.detach(3);
  EXPECT_TRUE(second->waitClosed());
  std::lock_guard lock(mutex);
  // Detaching the channel ends its last viewer, which is reported as zero viewers.
  EXPECT_EQ(counts.back(), 0u);
}

struct Hostile {
  const char* name;
  std::string bytes;
  // Only a prefix is checked; a HEAD request gets the start of a normal 200 answer.
  const char* answer;  // start of the answer before the server closes
  friend void PrintTo(const Hostile& c, std::ostream* os) { *os << c.name; }
};

class AsfStreamServerRefuses : public AsfStreamServerTest, public ::testing::WithParamInterface<Hostile> {};

TEST_P(AsfStreamServerRefuses, AndStillServesARealClient) {
  TestHttpClient hostile(port);
  hostile.send(GetParam().bytes);
  ASSERT_TRUE(hostile.waitClosed(2s)) << "closed within the request timeout";
  EXPECT_EQ(hostile.received().rfind(GetParam().answer, 0), 0u) << hostile.received();
  // None of these connections takes a place.
  EXPECT_EQ(server.playingClients(), 0u);
  expectServesARealClient();
}

INSTANTIATE_TEST_SUITE_P(
    Table, AsfStreamServerRefuses,
    ::testing::Values(
        Hostile{"Binary", std::string("\x16\x03\x01\x00\xa5\x01\x00\x00\xa1\x03\x03\0\0", 13), "HTTP/1.0 400 Bad Request"},
        Hostile{"Text", "hello there\r\n\r\n", "HTTP/1.0 400 Bad Request"},
        Hostile{"HugeHead", "GET / HTTP/1.1\r\nX: " + std::string(20000, 'x') + "\r\n\r\n",
                "HTTP/1.0 431 Request Header Fields Too Large"},
        Hostile{"HalfRequest", "GET / HTTP/1.1\r\nHost: x\r\n", "HTTP/1.0 408 Request Timeout"},
        Hostile{"Nothing", "", "HTTP/1.0 408 Request Timeout"},
        Hostile{"OtherMethod", "DELETE / HTTP/1.1\r\n\r\n", "HTTP/1.0 405 Method Not Allowed"},
        Hostile{"Head", "HEAD / HTTP/1.0\r\n\r\n", "HTTP/1.0 200 OK\r\nContent-Type: video/x-ms-asf"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AsfStreamServerTest, FiftyHostileConnectionsAtOnceDoNotStopARealClient) {
  std::vector<std::unique_ptr<TestHttpClient>> crowd;
  for (int i = 0; i < 50; ++i) {
    crowd.push_back(std::make_unique<TestHttpClient>(port));
    // A third of the connections send binary junk, a third an unfinished request and the rest
    // nothing, so refusals and both timeouts are exercised at once.
    if (i % 3 == 0) crowd.back()->send(std::string(100, static_cast<char>(i)));
    if (i % 3 == 1) crowd.back()->send("GET / HTTP/1.1\r\nUser-Agent: slow");
  }
  // The real client connects only after at least 33 of the 50 connections are counted.
  ASSERT_TRUE(eventually([&] { return server.connections() >= 33; }));
  expectServesARealClient();
  for (auto& c : crowd) EXPECT_TRUE(c->waitClosed(2s));
  EXPECT_TRUE(eventually([&] { return server.connections() == 0; }));
}

// A framed player with a tiny window that stops reading for a while (less
// than the stall time): it is skipped forward to a key frame, never buffered
// without bound. One that reads nothing at all is dropped after the stall
// time.
TEST_F(AsfStreamServerTest, ASlowClientSkipsToAKeyFrameAndAStalledOneIsDropped) {
  startStream(4);
  TestHttpClient slow(port, 4096);
  slow.send(kPlay);
  ASSERT_TRUE(slow.readUntil(hasHead));
  for (int round = 0; round < 20; ++round) {
    // 400 packets in all, sent faster than a 4096-byte window can take.
    push(next, next + 20);
    std::this_thread::sleep_for(15ms);
  }
  ASSERT_TRUE(slow.readUntil([&](const std::string& r) {
    const auto chunks = test::parseFramed(r.substr(r.find("\r\n\r\n") + 4));
    // Caught up once the newest chunk is the last packet pushed.
    return !chunks.empty() && chunks.back().type == 'D' && chunks.back().locationId == std::uint32_t(next - 1);
  }, 5s)) << "catches up with the newest packet";
  const auto chunks = test::parseFramed(slow.body());
  bool skipped = false;
  // Chunk 0 is the header, so packet gaps are looked for from chunk 2 on; data chunk numbers equal
  // packet numbers.
  for (std::size_t i = 2; i < chunks.size(); ++i) {
    if (chunks[i].locationId == chunks[i - 1].locationId + 1) continue;
    skipped = true;
    EXPECT_EQ(chunks[i].locationId % 4, 0u) << "a skip lands on a key frame packet";
    EXPECT_GT(chunks[i].locationId, chunks[i - 1].locationId);
  }
  EXPECT_TRUE(skipped);
  slow.close();
  ASSERT_TRUE(eventually([&] { return server.playingClients() == 0; }));

  TestHttpClient stalled(port, 4096);
  stalled.send(kGet);
  ASSERT_TRUE(eventually([&] { return server.playingClients() == 1; }));
  // Up to 60 rounds of 50 packets 50 ms apart, stopping once the client is dropped.
  for (int round = 0; round < 60 && server.playingClients() == 1; ++round) {
    push(next, next + 50);
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_EQ(server.playingClients(), 0u) << "dropped after the stall time";
}

}  // namespace
}  // namespace net

namespace net {
namespace {

// What the server tells its log: each viewer joining and leaving, and each
// refusal with its reason, naming the viewer's address.
TEST(AsfStreamServerLog, TellsOfViewersJoiningBeingRefusedAndLeaving) {
  std::mutex lock;
  std::vector<std::string> lines;
  // Default limits, and a log sink that may be called from server threads, hence the lock.
  AsfStreamServer server({}, [&](const std::string& line) {
    std::lock_guard hold(lock);
    lines.push_back(line);
  });
  ASSERT_EQ(server.attach(1, 1), 1u);
  std::uint32_t p = 0;
  ASSERT_FALSE(server.open(p));
  ASSERT_TRUE(server.setHeader(1, test::makeHeader()));
  for (int n = 0; n < 4; ++n) {
    test::SamplePacket packet;
    packet.sendTime = 3'600'000'000u + 100u * n;
    // Only packet 0 is a key frame.
    packet.payloads = {{1, n == 0, 0}};
    ASSERT_TRUE(server.pushPacket(1, test::makePacket(packet)));
  }
  const auto port = static_cast<std::uint16_t>(p);
  auto viewer = std::make_unique<TestHttpClient>(port);
  viewer->send(kGet);
  ASSERT_TRUE(viewer->readUntil([](const std::string& r) { return hasHead(r); }));
  TestHttpClient tooMany(port), elsewhere(port);
  tooMany.send(kGet);
  elsewhere.send("GET /2 HTTP/1.1\r\n\r\n");
  ASSERT_TRUE(tooMany.waitClosed());
  ASSERT_TRUE(elsewhere.waitClosed());
  viewer->close();
  // A line must start with a and contain b; the client's port in between changes from run to run.
  auto has = [&](const std::string& a, const std::string& b) {
    std::lock_guard hold(lock);
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
      return l.rfind(a, 0) == 0 && l.find(b) != std::string::npos;
    });
  };
  const auto end = std::chrono::steady_clock::now() + 3s;
  // The leave is logged only after the server sees the close, so the wait polls for up to 3 s.
  while (!has("viewer 127.0.0.1:", " left /1") && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(5ms);
  EXPECT_TRUE(has("viewer 127.0.0.1:", " joined /1"));
  EXPECT_TRUE(has("refused 127.0.0.1:", " on /1: the channel has its 1 viewers"));
  EXPECT_TRUE(has("refused 127.0.0.1:", " on /2: the channel is not recording"));
  EXPECT_TRUE(has("viewer 127.0.0.1:", " left /1"));
}

}  // namespace
}  // namespace net
