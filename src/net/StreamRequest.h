#pragma once
// What a request asks of the stream server, and whether it counts as a
// playing client.
#include "net/HttpRequest.h"

namespace net {

enum class StreamRequestKind {
  // The stream paths are "/" (the first channel that records) and "/1" to
  // "/4" (that channel).
  PlainPlay,       // GET of a stream path from an ordinary client: the plain stream (counts)
  FramedDescribe,  // the same from a framing player without xPlayStrm=1: the header only
  FramedPlay,      // the same from a framing player with xPlayStrm=1: the framed stream (counts)
  Head,            // HEAD of a stream path: the plain answer's fields, no body
  Log,             // POST: a player's log or event report, answered 204
  NotFound,        // GET or HEAD of another path
  NotAllowed,      // any other method
};

class StreamRequest {
 public:
  static StreamRequestKind classify(const HttpRequest& request);
  // The channel a stream path names: 0 for "/", 1 to kChannels for "/1" to
  // "/4"; -1 for any other path.
  static int channelOf(const HttpRequest& request);
  static constexpr int kChannels = 4;
  // Players that speak the framed protocol name themselves by User-Agent.
  static bool announcesFraming(const HttpRequest& request);
  static bool countsAsClient(StreamRequestKind kind) {
    return kind == StreamRequestKind::PlainPlay || kind == StreamRequestKind::FramedPlay;
  }
};

}  // namespace net
