/*
 * Maps a fixed set of result codes to English messages. Texts builds the table once;
 * QT_TRANSLATE_NOOP only marks each string for the translation tools under context "media" and
 * leaves it unchanged, so the stored pointers are plain string literals with static lifetime.
 * ErrorTextOf returns the message, or an empty string for any code not in the table.
 * AMGetErrorTextA copies that text into a caller's buffer, cut to fit and terminated, which is the
 * form MediaErrorText reads.
 */
#include "media/framework/ErrorText.h"

#include <QtGlobal>
#include <cstring>
#include <map>

namespace media {
namespace {

// Marked for the translation tools: MediaErrorText() shows them in the
// user's language.
const std::map<HRESULT, const char*>& Texts() {
  // A function-local static, built on the first call; C++ makes that first initialisation safe
  // across threads. A std::map keeps each key once. Some keys are success codes (the VFW_S_
  // entries), so text is also available for results that did not fail.
  static const std::map<HRESULT, const char*> texts = {
      {E_NOTIMPL, QT_TRANSLATE_NOOP("media", "Not implemented.")},
      {E_NOINTERFACE, QT_TRANSLATE_NOOP("media", "No such interface supported.")},
      {E_POINTER, QT_TRANSLATE_NOOP("media", "Invalid pointer.")},
      {E_ABORT, QT_TRANSLATE_NOOP("media", "Operation aborted.")},
      {E_FAIL, QT_TRANSLATE_NOOP("media", "Unspecified error.")},
      {E_UNEXPECTED, QT_TRANSLATE_NOOP("media", "Catastrophic failure.")},
      {E_OUTOFMEMORY, QT_TRANSLATE_NOOP("media", "Not enough storage is available to complete this operation.")},
      {E_INVALIDARG, QT_TRANSLATE_NOOP("media", "The parameter is incorrect.")},
      {E_ACCESSDENIED, QT_TRANSLATE_NOOP("media", "Access is denied.")},
      {E_HANDLE, QT_TRANSLATE_NOOP("media", "The handle is invalid.")},
      {REGDB_E_CLASSNOTREG, QT_TRANSLATE_NOOP("media", "Class not registered.")},
      {STG_E_READFAULT, QT_TRANSLATE_NOOP("media", "A disk error occurred during a read operation.")},
      {STG_E_INVALIDFUNCTION, QT_TRANSLATE_NOOP("media", "Unable to perform requested operation.")},
      {HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), QT_TRANSLATE_NOOP("media", "The system cannot find the file specified.")},
      {HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND), QT_TRANSLATE_NOOP("media", "The system cannot find the path specified.")},
      {HRESULT_FROM_WIN32(ERROR_BUSY), QT_TRANSLATE_NOOP("media", "The requested resource is in use.")},
      {HRESULT_FROM_WIN32(ERROR_DEVICE_NOT_CONNECTED), QT_TRANSLATE_NOOP("media", "The device is not connected.")},
      {HRESULT_FROM_WIN32(WSAEADDRINUSE),
       QT_TRANSLATE_NOOP("media", "Only one usage of each socket address (protocol/network address/port) is normally permitted.")},
      {VFW_S_DUPLICATE_NAME, QT_TRANSLATE_NOOP("media", "An attempt to add a filter with a duplicate name succeeded with a modified name.")},
      {VFW_S_STATE_INTERMEDIATE, QT_TRANSLATE_NOOP("media", "The state transition has not completed.")},
      {VFW_S_PARTIAL_RENDER, QT_TRANSLATE_NOOP("media", "Some of the streams in this movie are in an unsupported format.")},
      {VFW_S_NOPREVIEWPIN,
       QT_TRANSLATE_NOOP("media", "Preview was rendered through the smart tee because the capture filter has no preview pin.")},
      {VFW_E_INVALIDMEDIATYPE, QT_TRANSLATE_NOOP("media", "The specified media type is invalid.")},
      {VFW_E_INVALIDSUBTYPE, QT_TRANSLATE_NOOP("media", "The specified media subtype is invalid.")},
      {VFW_E_ALREADY_CONNECTED, QT_TRANSLATE_NOOP("media", "At least one of the pins involved in the operation is already connected.")},
      {VFW_E_FILTER_ACTIVE, QT_TRANSLATE_NOOP("media", "This operation cannot be performed because the filter is active.")},
      {VFW_E_NO_TYPES, QT_TRANSLATE_NOOP("media", "One of the specified pins supports no media types.")},
      {VFW_E_NO_ACCEPTABLE_TYPES, QT_TRANSLATE_NOOP("media", "There is no common media type between these pins.")},
      {VFW_E_INVALID_DIRECTION, QT_TRANSLATE_NOOP("media", "Two pins of the same direction cannot be connected together.")},
      {VFW_E_NOT_CONNECTED, QT_TRANSLATE_NOOP("media", "The operation cannot be performed because the pins are not connected.")},
      {VFW_E_NO_ALLOCATOR, QT_TRANSLATE_NOOP("media", "No sample buffer allocator is available.")},
      {VFW_E_RUNTIME_ERROR, QT_TRANSLATE_NOOP("media", "A run-time error occurred.")},
      {VFW_E_BUFFER_OVERFLOW, QT_TRANSLATE_NOOP("media", "The buffer is not big enough.")},
      {VFW_E_NO_CLOCK, QT_TRANSLATE_NOOP("media", "Cannot lock for synchronization because no clock has been defined.")},
      {VFW_E_NO_INTERFACE, QT_TRANSLATE_NOOP("media", "A required interface has not been implemented.")},
      {VFW_E_NOT_FOUND, QT_TRANSLATE_NOOP("media", "An object or name was not found.")},
      {VFW_E_CANNOT_CONNECT, QT_TRANSLATE_NOOP("media", "No combination of intermediate filters could be found to make the connection.")},
      {VFW_E_CANNOT_RENDER, QT_TRANSLATE_NOOP("media", "No combination of filters could be found to render the stream.")},
      {VFW_E_CHANGING_FORMAT, QT_TRANSLATE_NOOP("media", "Could not change formats dynamically.")},
      {VFW_E_STATE_CHANGED, QT_TRANSLATE_NOOP("media", "The state changed while waiting to process the sample.")},
      {VFW_E_NOT_STOPPED, QT_TRANSLATE_NOOP("media", "The operation could not be performed because the filter is not stopped.")},
      {VFW_E_NOT_PAUSED, QT_TRANSLATE_NOOP("media", "The operation could not be performed because the filter is not paused.")},
      {VFW_E_NOT_RUNNING, QT_TRANSLATE_NOOP("media", "The operation could not be performed because the filter is not running.")},
      {VFW_E_WRONG_STATE, QT_TRANSLATE_NOOP("media", "The operation could not be performed because the filter is in the wrong state.")},
      {VFW_E_INVALID_RECT, QT_TRANSLATE_NOOP("media", "The supplied rectangle is invalid.")},
      {VFW_E_TYPE_NOT_ACCEPTED, QT_TRANSLATE_NOOP("media", "This pin cannot use the supplied media type.")},
      {VFW_E_SAMPLE_REJECTED, QT_TRANSLATE_NOOP("media", "This sample cannot be rendered.")},
      {VFW_E_DUPLICATE_NAME, QT_TRANSLATE_NOOP("media", "An attempt to add a filter with a duplicate name failed.")},
      {VFW_E_TIMEOUT, QT_TRANSLATE_NOOP("media", "A time-out has expired.")},
      {VFW_E_INVALID_FILE_FORMAT, QT_TRANSLATE_NOOP("media", "The file format is invalid.")},
      {VFW_E_ENUM_OUT_OF_RANGE, QT_TRANSLATE_NOOP("media", "The list has already been exhausted.")},
      {VFW_E_CIRCULAR_GRAPH, QT_TRANSLATE_NOOP("media", "The filter graph is circular.")},
      {VFW_E_UNKNOWN_FILE_TYPE, QT_TRANSLATE_NOOP("media", "The media type of this file is not recognized.")},
      {VFW_E_UNSUPPORTED_VIDEO, QT_TRANSLATE_NOOP("media", "Cannot play back the video stream: the video format is not supported.")},
      {VFW_E_NOT_IN_GRAPH, QT_TRANSLATE_NOOP("media", "Cannot perform the requested function on an object that is not in the filter graph.")},
      {VFW_E_UNSUPPORTED_STREAM, QT_TRANSLATE_NOOP("media", "Cannot play back the file: the format is not supported.")},
      {VFW_E_NO_CAPTURE_HARDWARE,
       QT_TRANSLATE_NOOP("media", "Cannot capture: no capture hardware is available, or the hardware is not supported.")},
      {VFW_E_DVD_GRAPHNOTREADY, QT_TRANSLATE_NOOP("media", "The DVD graph is not ready.")},
  };
  // The same map is returned on every call, so callers may compare iterators from separate calls.
  return texts;
}

}  // namespace

std::string ErrorTextOf(HRESULT hr) {
  // Texts() is called twice here; both calls return the same object, so comparing with its end()
  // is valid.
  auto it = Texts().find(hr);
  // An unknown code gives an empty string, not a generic message; callers see empty text and can
  // tell that no entry exists.
  return it == Texts().end() ? std::string() : std::string(it->second);
}

std::size_t AMGetErrorTextA(HRESULT hr, char* buffer, std::size_t maxLen) {
  // With no buffer or no room, nothing is written and 0 is returned, so buffer[0] is left
  // untouched.
  if (!buffer || maxLen == 0) return 0;
  const std::string text = ErrorTextOf(hr);
  // Copies at most maxLen - 1 bytes to leave room for the terminator. For example, "Invalid
  // pointer." (16 bytes) with maxLen 10 copies "Invalid p" (9 bytes) and writes '\0' at index 9.
  // With maxLen 256, up to 255 bytes are copied. The return value is the count copied, not the
  // full length of the text.
  const std::size_t n = text.size() < maxLen - 1 ? text.size() : maxLen - 1;
  std::memcpy(buffer, text.data(), n);
  // The terminator is written even for an empty text, so an unknown code leaves buffer[0] as '\0'.
  // MediaErrorText checks exactly that to return an empty string.
  buffer[n] = '\0';
  return n;
}

}  // namespace media
