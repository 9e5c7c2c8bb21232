/*
 * Serves live ASF streams to network viewers over a fixed set of numbered channels. Each channel
 * holds a stream, a client limit and a watch whose callbacks hear viewer counts and key-frame
 * requests. Producer calls change channel state and then signal a wake event. The one thread that
 * open starts loops over serveOnce, polling the listener, the wake event and every client socket,
 * then routing requests, accepting connections and topping up streams. close stops and joins that
 * thread before closing the listener; watchMutex guards each watch, which both that thread and
 * callers' threads use.
 */
#include "net/AsfStreamServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <random>

#include "net/StreamResponses.h"
#include "net/WmspFrame.h"

namespace net {
namespace {

// An accept that fails for want of descriptors leaves the listener readable;
// accepting pauses briefly instead of spinning.
constexpr std::chrono::milliseconds kAcceptPause{100};

// The binary header chunk is appended to the response head so that both go out as one answer.
std::string framedHead(std::string head, const std::vector<std::uint8_t>& chunk) {
  head.append(chunk.begin(), chunk.end());
  return head;
}

}  // namespace

// Client ids start at a random value within 0..0x7FFFFFFF and count up from there.
AsfStreamServer::AsfStreamServer(ServerLimits limits, Log log)
    : limits_(limits), log_(std::move(log)), nextClientId_(std::random_device{}() & 0x7FFFFFFF) {
  // Channels are numbered from 1 and slot n-1 holds channel n; throughout, channel 0 stands for no
  // channel.
  for (unsigned n = 1; n <= kChannels; ++n) channels_[n - 1] = std::make_unique<Channel>(n, limits_.stream);
}

AsfStreamServer::~AsfStreamServer() { close(); }

AsfStreamServer::Channel* AsfStreamServer::channelAt(unsigned channel) const {
  return channel >= 1 && channel <= kChannels ? channels_[channel - 1].get() : nullptr;
}

unsigned AsfStreamServer::attach(unsigned preferred, std::uint32_t maxClients, ChannelWatch watch) {
  unsigned taken = 0;
  // The preferred number is taken when it is free; otherwise the lowest free channel is taken, and
  // 0 is returned when every channel is attached.
  if (Channel* c = channelAt(preferred); c && !c->attached) taken = preferred;
  for (unsigned n = 1; n <= kChannels && taken == 0; ++n)
    if (!channels_[n - 1]->attached) taken = n;
  if (taken == 0) return 0;
  Channel& c = *channelAt(taken);
  {
    std::lock_guard lock(c.watchMutex);
    c.watch = std::move(watch);
    c.reported = 0;
  }
  // The stream is emptied and any pending disconnect request cleared before the channel counts as
  // attached again.
  c.stream.reset();
  c.maxClients = maxClients;
  c.disconnect = false;
  c.attached = true;
  wake_.signal();
  return taken;
}

void AsfStreamServer::detach(unsigned channel) {
  Channel* c = channelAt(channel);
  if (!c || !c->attached) return;
  c->attached = false;
  {
    // The viewers go with the channel; the watch hears so here, since the
    // server thread will not tell it any more.
    std::lock_guard lock(c->watchMutex);
    if (c->reported > 0 && c->watch.viewersChanged) c->watch.viewersChanged(0);
    c->reported = 0;
    c->watch = {};
  }
  c->stream.reset();  // its clients read Replaced and end
  wake_.signal();
}

bool AsfStreamServer::isAttached(unsigned channel) const {
  const Channel* c = channelAt(channel);
  return c && c->attached;
}

void AsfStreamServer::setMaximumClients(unsigned channel, std::uint32_t count) {
  if (Channel* c = channelAt(channel)) c->maxClients = count;
}

std::uint32_t AsfStreamServer::maximumClients(unsigned channel) const {
  const Channel* c = channelAt(channel);
  // An unknown channel reads as 0.
  return c ? c->maxClients.load() : 0;
}

std::size_t AsfStreamServer::playingClients(unsigned channel) const {
  const Channel* c = channelAt(channel);
  return c ? c->playing.load() : 0;
}

unsigned AsfStreamServer::defaultChannel() const {
  for (unsigned n = 1; n <= kChannels; ++n)
    if (channels_[n - 1]->attached) return n;
  return 0;
}

std::error_code AsfStreamServer::open(std::uint32_t& port) {
  // A second open while the thread runs fails with busy, and ports above 65535 are refused.
  if (isOpen()) return std::make_error_code(std::errc::device_or_resource_busy);
  if (port > 0xFFFF) return std::make_error_code(std::errc::invalid_argument);
  if (const auto error = listener_.listen(static_cast<std::uint16_t>(port))) return error;
  // port is overwritten with the port the listener reports.
  port = listener_.port();
  stop_ = false;
  disconnect_ = false;
  thread_ = std::thread(&AsfStreamServer::run, this);
  open_ = true;
  return {};
}

void AsfStreamServer::disconnect() {
  disconnect_ = true;
  wake_.signal();
}

void AsfStreamServer::disconnect(unsigned channel) {
  if (Channel* c = channelAt(channel)) {
    c->disconnect = true;
    wake_.signal();
  }
}

void AsfStreamServer::close() {
  // Does nothing unless open started the thread. stop_ is set before the wake signal, so the loop
  // sees it once poll returns.
  if (!thread_.joinable()) return;
  open_ = false;
  stop_ = true;
  wake_.signal();
  thread_.join();
  listener_.close();
}

bool AsfStreamServer::setHeader(unsigned channel, std::span<const std::uint8_t> header) {
  Channel* c = channelAt(channel);
  if (!c || !c->attached) return false;
  const bool ok = c->stream.setHeader(header);
  wake_.signal();
  return ok;
}

bool AsfStreamServer::pushPacket(unsigned channel, std::span<const std::uint8_t> packet) {
  Channel* c = channelAt(channel);
  if (!open_ || !c || !c->attached) return false;
  const bool ok = c->stream.pushPacket(packet);
  if (ok) wake_.signal();
  return ok;
}

void AsfStreamServer::endOfStream(unsigned channel) {
  Channel* c = channelAt(channel);
  if (!c || !c->attached) return;
  c->stream.endOfStream();
  wake_.signal();
}

void AsfStreamServer::run() {
  while (!stop_) serveOnce();
  // After a stop every client is ended and dropped and the totals are reset. Each channel's count
  // is then reported again; with no clients left it is 0, so watches that heard a nonzero count
  // hear 0.
  const auto now = Clock::now();
  for (auto& client : clients_) client->end(now);
  clients_.clear();
  playing_ = 0;
  connections_ = 0;
  for (auto& channel : channels_) reportViewers(*channel);
}

void AsfStreamServer::serveOnce() {
  std::vector<pollfd> fds;
  // While accepting is paused, the listener slot carries fd -1, which poll ignores. The slots keep
  // fixed positions: 0 for the listener, 1 for the wake event, and i+2 for client i.
  const bool accepting = Clock::now() >= acceptPausedUntil_;
  fds.push_back({accepting ? listener_.fd() : -1, POLLIN, 0});
  fds.push_back({wake_.fd(), POLLIN, 0});
  for (const auto& c : clients_)
    fds.push_back({c->fd(), static_cast<short>(POLLIN | (c->wantsWrite() ? POLLOUT : 0)), 0});
  ::poll(fds.data(), fds.size(), pollTimeoutMs(Clock::now()));
  const auto now = Clock::now();
  if (fds[1].revents) wake_.drain();
  // Disconnect requests are consumed with exchange, so each acts once. A server-wide request also
  // ends clients that are not yet bound to a channel.
  const bool all = disconnect_.exchange(false);
  std::array<bool, kChannels> ending{};
  for (unsigned n = 0; n < kChannels; ++n) ending[n] = channels_[n]->disconnect.exchange(false) || all;
  for (auto& c : clients_)
    if (c->channel() == 0 ? all : ending[c->channel() - 1]) c->end(now);
  // Indexes match fds because fds was built from clients_ in the same order, and new connections
  // are only added later in the pass.
  for (std::size_t i = 0; i < clients_.size(); ++i) {
    StreamClient& c = *clients_[i];
    const short events = fds[i + 2].revents;
    if (events & (POLLERR | POLLNVAL)) c.onHangUp();
    if ((events & (POLLIN | POLLHUP)) && c.onReadable(now)) route(c, now);
    if (events & POLLOUT) c.flush(now);
  }
  // Accepting comes after the client loop so that fds and clients_ stay aligned while revents are
  // read.
  if (fds[0].revents & POLLIN) acceptAll(now);
  service(now);
}

// Until the nearest client deadline; no timeout when nothing is due, since
// every other event (data, control calls) signals the wake event.
int AsfStreamServer::pollTimeoutMs(Clock::time_point now) const {
  std::optional<Clock::time_point> nearest;
  if (now < acceptPausedUntil_) nearest = acceptPausedUntil_;
  for (const auto& c : clients_)
    if (const auto due = c->deadline(); due && (!nearest || *due < *nearest)) nearest = due;
  if (!nearest) return -1;
  // The wait is rounded up so that poll does not return just before the deadline, and clamped to
  // 0..60000 ms. Example: a deadline 2.3 ms ahead gives 3.
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*nearest - now).count();
  return static_cast<int>(std::clamp<long long>(wait, 0, 60'000));
}

void AsfStreamServer::tell(const std::string& line) const {
  if (log_) log_(line);
}

// "address:port" of a connected socket, for the log.
std::string AsfStreamServer::peerOf(int fd) {
  sockaddr_storage address{};
  socklen_t size = sizeof address;
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) return "?";
  char host[INET6_ADDRSTRLEN] = "?";
  unsigned port = 0;
  if (address.ss_family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(&address);
    ::inet_ntop(AF_INET, &in->sin_addr, host, sizeof host);
    port = ntohs(in->sin_port);
  } else if (address.ss_family == AF_INET6) {
    const auto* in = reinterpret_cast<const sockaddr_in6*>(&address);
    // The listener takes both families: an IPv4 viewer is shown as such.
    if (IN6_IS_ADDR_V4MAPPED(&in->sin6_addr)) ::inet_ntop(AF_INET, &in->sin6_addr.s6_addr[12], host, sizeof host);
    else ::inet_ntop(AF_INET6, &in->sin6_addr, host, sizeof host);
    port = ntohs(in->sin6_port);
  }
  return std::string(host) + ":" + std::to_string(port);
}

void AsfStreamServer::acceptAll(Clock::time_point now) {
  for (;;) {
    UniqueFd fd = listener_.accept();
    if (!fd) {
      // Running short of descriptors or memory pauses accepting for 100 ms; any other failure,
      // including having no more pending connections, just ends this round.
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
        acceptPausedUntil_ = now + kAcceptPause;
      return;
    }
    // Connections past the limit of not-yet-playing clients are not added, and accepting goes on.
    if (clients_.size() - playingNow() >= limits_.maxPendingConnections) continue;
    ::setsockopt(fd.get(), SOL_SOCKET, SO_SNDBUF, &limits_.socketSendBuffer, sizeof(limits_.socketSendBuffer));
    const std::string peer = peerOf(fd.get());
    clients_.push_back(std::make_unique<StreamClient>(std::move(fd), limits_.maxRequestBytes,
                                                      limits_.timeouts, now));
    clients_.back()->setPeer(peer);
  }
}

void AsfStreamServer::route(StreamClient& client, Clock::time_point now) {
  switch (client.parser().state()) {
    case HttpRequestParser::State::Complete: return routeRequest(client, now);
    // An oversized request gets 431, and any other state that is not complete gets 400.
    case HttpRequestParser::State::TooLarge: return client.answer(StreamResponses::status(431), now);
    default: return client.answer(StreamResponses::status(400), now);
  }
}

void AsfStreamServer::routeRequest(StreamClient& client, Clock::time_point now) {
  const HttpRequest& request = client.parser().request();
  const StreamRequestKind kind = StreamRequest::classify(request);
  switch (kind) {
    case StreamRequestKind::Log: return client.answer(StreamResponses::status(204), now);
    case StreamRequestKind::NotFound: return client.answer(StreamResponses::status(404), now);
    case StreamRequestKind::NotAllowed: return client.answer(StreamResponses::status(405), now);
    default: break;
  }
  const int asked = StreamRequest::channelOf(request);
  // Channel 0 in the request means the lowest attached channel.
  const unsigned number = asked == 0 ? defaultChannel() : static_cast<unsigned>(asked);
  Channel* channel = channelAt(number);
  if (!channel || !channel->attached) {
    tell("refused " + client.peer() + " on /" + std::to_string(number) + ": the channel is not recording");
    return client.answer(StreamResponses::notRecording(), now);
  }
  // A HEAD request is answered without counting as a viewer or waiting for a stream header.
  if (kind == StreamRequestKind::Head) return client.answer(StreamResponses::plainStream(), now);
  // The limit is compared with the channel's playing viewers, so requests still waiting for a
  // header are not counted.
  if (StreamRequest::countsAsClient(kind) && countPlaying(number) >= channel->maxClients) {
    tell("refused " + client.peer() + " on /" + std::to_string(number) + ": the channel has its " +
         std::to_string(channel->maxClients) + " viewers");
    return client.answer(StreamResponses::status(503), now);
  }
  client.wait(kind, nextClientId_++, number, now);
  if (StreamRequest::countsAsClient(kind)) {
    tell("viewer " + client.peer() + " joined /" + std::to_string(number));
    // The feed opens before the key frame is asked for, so that the key
    // frame is not held back.
    reportViewers(*channel);
    if (!channel->stream.join().hasKeyFrame) {
      std::lock_guard lock(channel->watchMutex);
      if (channel->watch.keyFrameWanted) channel->watch.keyFrameWanted();
    }
  }
  tryStart(client, now);
}

// Answers a waiting request once the stream has a header.
void AsfStreamServer::tryStart(StreamClient& client, Clock::time_point now) {
  Channel* channel = channelAt(client.channel());
  if (!channel || !channel->attached) return client.answer(StreamResponses::notRecording(), now);
  StreamJoin join = channel->stream.join();
  if (join.ended) return client.answer(StreamResponses::status(503), now);
  // Without a header the client stays Waiting, and service tries again on every pass.
  if (!join.header) return;
  const auto& header = join.header->bytes();
  if (client.kind() == StreamRequestKind::PlainPlay)
    return client.startStreaming(StreamResponses::plainStream(), header, join.cursor, now);
  // The framed forms carry the header as one frame, so a header larger than a frame's payload gets
  // 503.
  if (header.size() > WmspFrame::kMaxPayload) return client.answer(StreamResponses::status(503), now);
  const auto chunk = WmspFrame::header(header);
  // A describe request gets the header chunk appended to its response and ends there. A play
  // request starts streaming at the join cursor, with the header chunk first.
  if (client.kind() == StreamRequestKind::FramedDescribe)
    return client.answer(framedHead(StreamResponses::framedDescribe(client.clientId(), chunk.size()), chunk), now);
  client.startStreaming(StreamResponses::framedPlay(client.clientId()), chunk, join.cursor, now);
}

// Per pass: waiting requests start, streams are topped up, deadlines apply,
// closed connections go.
void AsfStreamServer::service(Clock::time_point now) {
  for (auto& c : clients_) {
    if (c->phase() == StreamClient::Phase::Waiting) tryStart(*c, now);
    if (const Channel* channel = channelAt(c->channel())) c->pump(channel->stream, now);
    // A deadline that expires while the request is still being read gets 408; later phases get
    // 503.
    if (c->expire(now))
      c->answer(StreamResponses::status(c->phase() == StreamClient::Phase::Reading ? 408 : 503), now);
  }
  std::erase_if(clients_, [this](const auto& c) {
    if (c->phase() != StreamClient::Phase::Closed) return false;
    // Only viewers bound to a channel are logged as leaving, matching the join message.
    if (c->channel() != 0 && StreamRequest::countsAsClient(c->kind()))
      tell("viewer " + c->peer() + " left /" + std::to_string(c->channel()));
    return true;
  });
  // playing_ and connections_ get the totals of this pass, summed from each channel's count and
  // from the remaining clients.
  std::size_t playing = 0;
  for (auto& channel : channels_) {
    reportViewers(*channel);
    playing += channel->playing;
  }
  playing_ = playing;
  connections_ = clients_.size();
}

// Counts the channel's viewers and tells its watch when the count changed.
void AsfStreamServer::reportViewers(Channel& channel) {
  const std::size_t viewers = countPlaying(channel.number);
  channel.playing = viewers;
  std::lock_guard lock(channel.watchMutex);
  // Watches hear only changes, so a count equal to the last reported one returns here.
  if (viewers == channel.reported) return;
  channel.reported = viewers;
  if (!channel.watch.viewersChanged) return;
  channel.watch.viewersChanged(viewers);
  // When the count falls to 0, the channel's buffered packets are dropped, but only if a
  // viewersChanged callback is set.
  if (viewers == 0) channel.stream.dropPackets();
}

std::size_t AsfStreamServer::playingNow() const {
  // Counts clients playing on any channel; acceptAll subtracts this from all connections to get
  // the pending ones.
  return static_cast<std::size_t>(
      std::count_if(clients_.begin(), clients_.end(), [](const auto& c) { return c->isPlaying(); }));
}

std::size_t AsfStreamServer::countPlaying(unsigned channel) const {
  return static_cast<std::size_t>(std::count_if(clients_.begin(), clients_.end(), [&](const auto& c) {
    return c->channel() == channel && c->isPlaying();
  }));
}

}  // namespace net
