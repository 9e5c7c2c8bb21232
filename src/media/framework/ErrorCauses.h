#pragma once
#include <string>

namespace media {

// Causes that stand for the rest of the run and explain whatever fails after
// them, in the user's terms (a GStreamer element that is not installed). The
// layer that finds one adds it once; the text of a raised failing result ends
// with them. Any thread.
class ErrorCauses {
 public:
  // Adds `cause` unless it is there already.
  static void Add(const std::string& cause);
  // Every cause, each followed by a space; empty when there is none.
  static std::string Text();
  static void ClearForTesting();
};

}  // namespace media
