#pragma once
#include <gst/gst.h>

#include <string>

namespace media::gst {

// Makes GStreamer elements for the graphs. An element that cannot be made is
// almost always a plugin package that is not installed: that is logged and
// kept as a standing error cause naming the element and the Debian package
// that brings it, so the message a user sees says what to install.
class ElementFactory {
 public:
  // A floating reference, or nullptr.
  static GstElement* Make(const char* factory, const char* name = nullptr);
  // The Debian package that provides `factory` among the elements the program
  // uses; the plugin packages in general for one it does not know.
  static std::string PackageOf(const std::string& factory);
  // "The GStreamer element "x" is missing: install the Debian package y.", in
  // the user's language.
  static std::string MissingText(const std::string& factory);
};

}  // namespace media::gst
