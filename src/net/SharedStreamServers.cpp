#include "net/SharedStreamServers.h"

#include <map>
#include <mutex>

namespace net {
namespace {

std::mutex& tableMutex() {
  static std::mutex mutex;
  return mutex;
}

// Weak entries: a server goes when its last holder lets it go, and its
// destructor closes it. An expired entry is replaced at the next acquire.
std::map<std::uint32_t, std::weak_ptr<AsfStreamServer>>& table() {
  static std::map<std::uint32_t, std::weak_ptr<AsfStreamServer>> servers;
  return servers;
}

}  // namespace

std::shared_ptr<AsfStreamServer> SharedStreamServers::acquire(std::uint32_t& port, std::error_code& error,
                                                              AsfStreamServer::Log log) {
  std::lock_guard lock(tableMutex());
  error.clear();
  if (port != 0)
    if (auto it = table().find(port); it != table().end())
      if (auto server = it->second.lock()) return server;
  auto server = std::make_shared<AsfStreamServer>(ServerLimits{}, std::move(log));
  std::uint32_t used = port;
  error = server->open(used);
  if (error) return nullptr;
  port = used;
  table()[used] = server;
  return server;
}

}  // namespace net
