/*
 * Opens an Xlib connection and closes it at once, reporting only whether opening succeeded.
 */
#include "platform/X11Display.h"

#include <X11/Xlib.h>

namespace platform {

bool X11Display::Reachable(const std::string& display) {
  ::Display* connection = XOpenDisplay(display.empty() ? nullptr : display.c_str());
  if (!connection) return false;
  XCloseDisplay(connection);
  return true;
}

}  // namespace platform
