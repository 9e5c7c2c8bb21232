#include "net/StreamRequest.h"

namespace net {

bool StreamRequest::announcesFraming(const HttpRequest& request) {
  const std::string_view agent = request.field("User-Agent");
  for (std::string_view prefix : {"NSPlayer/", "NSServer/", "WMCacheProxy/"})
    if (startsWithNoCase(agent, prefix)) return true;
  return false;
}

int StreamRequest::channelOf(const HttpRequest& request) {
  const std::string_view path = request.path();
  if (path == "/") return 0;
  // "/3" gives '3' - '0' = 3; "/5" or "/12" give -1.
  if (path.size() == 2 && path[0] == '/' && path[1] >= '1' && path[1] < '1' + kChannels) return path[1] - '0';
  return -1;
}

StreamRequestKind StreamRequest::classify(const HttpRequest& request) {
  if (request.method == "POST") return StreamRequestKind::Log;
  const bool get = request.method == "GET";
  if (!get && request.method != "HEAD") return StreamRequestKind::NotAllowed;
  if (channelOf(request) < 0) return StreamRequestKind::NotFound;
  // HEAD needs no framing check: it gets the plain answer's fields.
  if (!get) return StreamRequestKind::Head;
  if (!announcesFraming(request)) return StreamRequestKind::PlainPlay;
  return request.hasPragma("xPlayStrm", "1") ? StreamRequestKind::FramedPlay
                                            : StreamRequestKind::FramedDescribe;
}

}  // namespace net
