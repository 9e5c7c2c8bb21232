#pragma once
// The HTTP answer heads of the stream server. All answers are HTTP/1.0 and
// end with the connection.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace net {

class StreamResponses {
 public:
  // The plain stream: header and packets follow until the connection ends.
  static std::string plainStream();
  // Answer to a describe: Content-Length bytes of one $H chunk follow.
  static std::string framedDescribe(std::uint32_t clientId, std::size_t contentLength);
  // Answer to a play: the $H chunk, then $D chunks, then $E.
  static std::string framedPlay(std::uint32_t clientId);
  // A bodiless answer such as "204 No Content" or "503 Service Unavailable".
  static std::string status(int code);
  // A status answer with a short plain-text body, for people who open the
  // address in a browser.
  static std::string statusWithText(int code, std::string_view text);
  // 404 for a channel path while that channel does not record.
  static std::string notRecording();
  static const char* reason(int code);
};

}  // namespace net
