#pragma once
#include <cstdint>
#include <memory>
#include <mutex>

#include "media/framework/AsfWriter.h"
#include "net/AsfStreamServer.h"
#include "net/AsfStreamTarget.h"

namespace media::gst {

// The writer's network sink (CLSID_WMWriterNetworkSink, made through
// WMCreateWriterNetworkSink): one channel of the HTTP server of live ASF
// streams on all interfaces. The sinks of all writers that open one port
// share its server (net::SharedStreamServers), each serving its writer's
// channel ("/N", and "/" for the first channel that records). An ASF writer
// it is added to (IWMWriterAdvanced2::AddSink) feeds it from a streamable
// muxer of the writer's own, so the server never holds back the file, and
// names the channel when its run starts (AttachChannel). Only HTTP is
// spoken.
//
// Threading: the COM-style calls and AttachChannel come from the
// user-interface thread; the feed (the AsfStreamTarget calls) from the
// muxer's streaming thread. The server does its network work on its own
// thread.
class NetworkSinkAdapter : public IWMWriterNetworkSink, public net::AsfStreamTarget {
 public:
  NetworkSinkAdapter();
  ~NetworkSinkAdapter() override;

  // Applies to the sink's channel, at once when it is served.
  HRESULT SetMaximumClients(DWORD maxClients) override;
  HRESULT GetMaximumClients(DWORD& maxClients) override;
  // WMT_PROTOCOL_HTTP only; E_INVALIDARG for another.
  HRESULT SetNetworkProtocol(DWORD protocol) override;
  HRESULT GetNetworkProtocol(DWORD& protocol) override;
  // Joins the program's server at port, or opens one there (0: any free
  // port). A port another program holds answers
  // HRESULT_FROM_WIN32(WSAEADDRINUSE); a port above 65535 E_INVALIDARG; an
  // open sink E_UNEXPECTED. port is left as it was on failure.
  HRESULT Open(DWORD& port) override;
  // Ends the connections of this sink's channel.
  HRESULT Disconnect() override;
  // Stops serving the channel and lets the server go.
  HRESULT Close() override;

  // Serves the writer's stream as channel `channel` (1 to 4; 0, or one that
  // another sink serves, takes the lowest free one) from now until Close,
  // with watch as for net::AsfStreamServer::attach. Nothing while the sink
  // is not open; a channel already served is kept.
  void AttachChannel(unsigned channel, net::ChannelWatch watch);
  // Stops serving the channel (the writer no longer feeds it); the sink
  // stays open.
  void DetachChannel();
  // The channel served, 0 when none.
  unsigned Channel() const;

  // net::AsfStreamTarget: the channel's stream; refused (false) while no
  // channel is served.
  bool setHeader(std::span<const std::uint8_t> header) override;
  bool pushPacket(std::span<const std::uint8_t> packet) override;
  void endOfStream() override;

 private:
  void DetachLocked();  // mutex_ held

  mutable std::mutex mutex_;  // guards server_ and channel_ against the feed
  std::shared_ptr<net::AsfStreamServer> server_;
  unsigned channel_ = 0;
  std::uint32_t maxClients_ = 0;
};

}  // namespace media::gst
