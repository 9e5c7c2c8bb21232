#pragma once
#include <string>

namespace platform {

// Whether an X server answers, before any toolkit is started. Kept apart from
// Qt code because the X headers define macros that clash with Qt names.
class X11Display {
 public:
  // `display` as in $DISPLAY; empty for $DISPLAY itself.
  static bool Reachable(const std::string& display);
};

}  // namespace platform
