#pragma once
// The program's stream servers, one per port: the writers of all channels
// that ask for one port share the server that listens there, which lives as
// long as one of them holds it.
//
// Threading: any thread; the table is guarded by its own lock.
#include <cstdint>
#include <memory>
#include <system_error>

#include "net/AsfStreamServer.h"

namespace net {

class SharedStreamServers {
 public:
  // The open server at port, or a new one opened there (port 0: a new one on
  // any free port; port then holds the port used). nullptr, with the reason
  // as for AsfStreamServer::open, when none can be opened: a port that
  // another program holds answers address in use.
  // `log` is the new server's (a shared one keeps the log it was made with).
  static std::shared_ptr<AsfStreamServer> acquire(std::uint32_t& port, std::error_code& error,
                                                  AsfStreamServer::Log log = {});
};

}  // namespace net
