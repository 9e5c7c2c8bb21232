/*
 * Lets a filter feed a shared network stream server. Open acquires a server for a port,
 * AttachChannel binds one channel on it, and headers, packets and end of stream are forwarded to
 * that channel. All state sits under `mutex_`, and forwarding happens only while both a server and
 * a channel are present; otherwise the call is ignored or returns false. Close detaches the
 * channel and releases the server.
 */
#include "media/gst/NetworkSinkAdapter.h"

#include <cerrno>

#include "media/MediaLog.h"
#include "net/SharedStreamServers.h"

namespace media::gst {
namespace {

// Errors outside the generic and system categories give E_FAIL; for example EADDRINUSE gives the
// Winsock address-in-use result.
HRESULT ResultOf(const std::error_code& error) {
  if (!error) return S_OK;
  if (error.category() != std::generic_category() && error.category() != std::system_category()) return E_FAIL;
  switch (error.value()) {
    case EADDRINUSE: return HRESULT_FROM_WIN32(WSAEADDRINUSE);
    case EINVAL: return E_INVALIDARG;
    case EBUSY: return E_UNEXPECTED;
    case EACCES: return E_ACCESSDENIED;
    default: return E_FAIL;
  }
}

}  // namespace

NetworkSinkAdapter::NetworkSinkAdapter() = default;

// Closing here detaches the channel and releases the server.
NetworkSinkAdapter::~NetworkSinkAdapter() { Close(); }

HRESULT NetworkSinkAdapter::SetMaximumClients(DWORD maxClients) {
  std::lock_guard lock(mutex_);
  // The limit is kept even without a channel, so AttachChannel applies it later.
  maxClients_ = maxClients;
  if (server_ && channel_) server_->setMaximumClients(channel_, maxClients);
  return S_OK;
}

HRESULT NetworkSinkAdapter::GetMaximumClients(DWORD& maxClients) {
  std::lock_guard lock(mutex_);
  maxClients = maxClients_;
  return S_OK;
}

HRESULT NetworkSinkAdapter::SetNetworkProtocol(DWORD protocol) {
  return protocol == WMT_PROTOCOL_HTTP ? S_OK : E_INVALIDARG;
}

HRESULT NetworkSinkAdapter::GetNetworkProtocol(DWORD& protocol) {
  protocol = WMT_PROTOCOL_HTTP;
  return S_OK;
}

HRESULT NetworkSinkAdapter::Open(DWORD& port) {
  {
    std::lock_guard lock(mutex_);
    // Opening again while a server is held fails and leaves `port` unchanged.
    if (server_) return E_UNEXPECTED;
  }
  // `used` may be changed by acquire, and it is written back to `port` only on success.
  if (port > 0xFFFF) return E_INVALIDARG;
  std::uint32_t used = port;
  std::error_code error;
  auto server = net::SharedStreamServers::acquire(
      used, error, [](const std::string& line) { qCInfo(lcStream, "%s", line.c_str()); });
  if (!server) return ResultOf(error);
  std::lock_guard lock(mutex_);
  server_ = std::move(server);
  port = used;
  return S_OK;
}

HRESULT NetworkSinkAdapter::Disconnect() {
  std::lock_guard lock(mutex_);
  // Only the server's disconnect is requested; the channel stays attached.
  if (server_ && channel_) server_->disconnect(channel_);
  return S_OK;
}

HRESULT NetworkSinkAdapter::Close() {
  std::shared_ptr<net::AsfStreamServer> last;
  {
    std::lock_guard lock(mutex_);
    DetachLocked();
    last = std::move(server_);
  }
  // The last holder's release closes the server outside the lock, so that
  // the feed is never held up by the join of the server thread.
  last.reset();
  return S_OK;
}

void NetworkSinkAdapter::AttachChannel(unsigned channel, net::ChannelWatch watch) {
  std::lock_guard lock(mutex_);
  // One channel at a time: attaching without a server, or while a channel is attached, is ignored.
  if (!server_ || channel_) return;
  channel_ = server_->attach(channel, maxClients_, std::move(watch));
}

void NetworkSinkAdapter::DetachChannel() {
  std::lock_guard lock(mutex_);
  DetachLocked();
}

void NetworkSinkAdapter::DetachLocked() {
  if (server_ && channel_) server_->detach(channel_);
  // Channel 0 means none is attached.
  channel_ = 0;
}

unsigned NetworkSinkAdapter::Channel() const {
  std::lock_guard lock(mutex_);
  return channel_;
}

// False without a server or channel, or when the server refuses the header.
bool NetworkSinkAdapter::setHeader(std::span<const std::uint8_t> header) {
  std::lock_guard lock(mutex_);
  return server_ && channel_ && server_->setHeader(channel_, header);
}

bool NetworkSinkAdapter::pushPacket(std::span<const std::uint8_t> packet) {
  std::lock_guard lock(mutex_);
  return server_ && channel_ && server_->pushPacket(channel_, packet);
}

void NetworkSinkAdapter::endOfStream() {
  std::lock_guard lock(mutex_);
  if (server_ && channel_) server_->endOfStream(channel_);
}

}  // namespace media::gst
