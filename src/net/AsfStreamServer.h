#pragma once
// HTTP server of the live ASF streams of up to four channels on one port.
//
// A channel is served while a writer has it attached: "/1" to "/4" name the
// channels, "/" the first attached one; a path of a channel that is not
// attached answers 404 with a short text. Clients get the channel's broadcast
// header and then whole packets, starting with the newest key frame (the
// payloads ahead of it in its packet left out): as plain HTTP, or in the
// framed protocol for players that announce it by User-Agent (a describe
// request gets the header, a play request the stream). At most the channel's
// maximum of clients play it at once; the next one gets 503 while the others
// go on. Describes, POSTed logs (204) and other requests do not count.
// Oversized, slow or non-HTTP requests are refused and closed. A client that
// cannot keep up skips forward to a newer key frame, or is dropped when it
// takes nothing for the stall time; no client is buffered without bound.
//
// Threading: open() starts one server thread that does all network work with
// non-blocking sockets; close() (also run by the destructor) stops and joins
// it. The control calls (open, close, attach, detach, disconnect,
// setMaximumClients) come from one thread at a time, the owners'. The feed
// calls (setHeader, pushPacket, endOfStream) come from the muxers' streaming
// threads; they copy the data under a short lock and wake the server thread,
// and never wait on a client. A channel's watch is called on the server
// thread.
#include <string>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <system_error>
#include <thread>
#include <array>
#include <vector>

#include "net/ListenSocket.h"
#include "net/LiveAsfStream.h"
#include "net/StreamClient.h"
#include "net/WakeEvent.h"

namespace net {

struct ServerLimits {
  std::size_t maxRequestBytes = 8 * 1024;
  // Connections that are not playing (requests being read, answers going
  // out); more are closed as soon as they are accepted.
  std::size_t maxPendingConnections = 64;
  // Kernel send buffer of each connection. Kept small (the kernel would
  // otherwise grow it to megabytes) so that a client that reads nothing shows
  // as stalled, and one that reads slowly as lagging, within seconds.
  int socketSendBuffer = 64 * 1024;
  ClientTimeouts timeouts;
  LiveStreamLimits stream;
};

// What a channel's writer hears of its viewers, on the server thread. The
// calls are short and never call back into the server.
struct ChannelWatch {
  // The number of playing clients of the channel changed. A channel with
  // this set is taken to be fed only while it has viewers: its held packets
  // are dropped when the last one goes.
  std::function<void(std::size_t viewers)> viewersChanged;
  // A viewer joined and no key frame is held to start it from.
  std::function<void()> keyFrameWanted;
};

class AsfStreamServer {
 public:
  static constexpr unsigned kChannels = 4;

  // One line about a viewer connecting, refused or leaving; called on the
  // server thread.
  using Log = std::function<void(const std::string& line)>;

  explicit AsfStreamServer(ServerLimits limits = {}, Log log = {});
  ~AsfStreamServer();
  AsfStreamServer(const AsfStreamServer&) = delete;
  AsfStreamServer& operator=(const AsfStreamServer&) = delete;

  // Serves channel `preferred` (1 to kChannels), or the lowest free one when
  // preferred is 0 or taken, with that many clients at most, until detach().
  // Answers the channel taken; 0 when all are taken (nothing is served then).
  unsigned attach(unsigned preferred, std::uint32_t maxClients, ChannelWatch watch = {});
  // Ends the channel's clients and forgets its stream. A watch that heard of
  // viewers hears of none, on the calling thread; once detach returns, the
  // watch is not called any more.
  void detach(unsigned channel);
  bool isAttached(unsigned channel) const;

  // Takes effect for the next requests; clients already playing stay. 0 lets
  // nobody play.
  void setMaximumClients(unsigned channel, std::uint32_t count);
  std::uint32_t maximumClients(unsigned channel) const;

  // Listens on all interfaces at port (0: any free port; port then holds the
  // port used) and starts the server thread. Fails, leaving the server
  // closed, when the port cannot be bound, when port > 65535 (invalid
  // argument) or when the server is already open (device or resource busy).
  std::error_code open(std::uint32_t& port);
  // Ends every connection (framed players get $E); the server stays open.
  void disconnect();
  // Ends the connections of one channel.
  void disconnect(unsigned channel);
  // disconnect(), stop listening, join the server thread. Idempotent.
  void close();
  bool isOpen() const { return thread_.joinable(); }

  // See LiveAsfStream for what is accepted. A closed server or a channel not
  // attached keeps no packets (pushPacket is false): nobody can be served
  // them, and a writer whose server could not take its port streams into it
  // all the same.
  bool setHeader(unsigned channel, std::span<const std::uint8_t> header);
  bool pushPacket(unsigned channel, std::span<const std::uint8_t> packet);
  // Clients get the rest of the stream, then $E (framed) and the end of the
  // connection; new requests get 503 until a new header starts a new stream.
  void endOfStream(unsigned channel);

  std::size_t playingClients() const { return playing_; }
  std::size_t playingClients(unsigned channel) const;
  std::size_t connections() const { return connections_; }

 private:
  using Clock = StreamClient::Clock;

  struct Channel {
    Channel(unsigned n, const LiveStreamLimits& limits) : number(n), stream(limits) {}
    const unsigned number;
    LiveAsfStream stream;
    std::atomic<bool> attached{false};
    std::atomic<bool> disconnect{false};
    std::atomic<std::uint32_t> maxClients{0};
    std::atomic<std::size_t> playing{0};
    std::mutex watchMutex;  // held while the watch is called or replaced
    ChannelWatch watch;
    std::size_t reported = 0;  // server thread: the count viewersChanged last heard
  };

  Channel* channelAt(unsigned channel) const;
  unsigned defaultChannel() const;
  void run();
  void serveOnce();
  int pollTimeoutMs(Clock::time_point now) const;
  void acceptAll(Clock::time_point now);
  void tell(const std::string& line) const;
  static std::string peerOf(int fd);
  void route(StreamClient& client, Clock::time_point now);
  void routeRequest(StreamClient& client, Clock::time_point now);
  void tryStart(StreamClient& client, Clock::time_point now);
  void service(Clock::time_point now);
  void reportViewers(Channel& channel);
  std::size_t countPlaying(unsigned channel) const;
  std::size_t playingNow() const;

  const ServerLimits limits_;
  const Log log_;
  std::array<std::unique_ptr<Channel>, kChannels> channels_;
  WakeEvent wake_;
  ListenSocket listener_;
  std::thread thread_;
  std::atomic<bool> open_{false};  // isOpen() for the thread that pushes packets
  std::atomic<bool> stop_{false};
  std::atomic<bool> disconnect_{false};
  std::atomic<std::size_t> playing_{0};
  std::atomic<std::size_t> connections_{0};

  // Server thread only.
  std::vector<std::unique_ptr<StreamClient>> clients_;
  std::uint32_t nextClientId_ = 1;
  Clock::time_point acceptPausedUntil_{};
};

}  // namespace net
