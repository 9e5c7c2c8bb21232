/*
 * Makes GStreamer elements and explains any that cannot be made. Make asks GStreamer for the
 * element. When that fails, MissingText builds a translated message, and PackageOf fills in the
 * package name from a fixed table. The message is logged and added to ErrorCauses, and Make
 * returns nullptr.
 */
#include "media/gst/ElementFactory.h"

#include <QCoreApplication>
#include <map>

#include "media/MediaLog.h"
#include "media/framework/ErrorCauses.h"

namespace media::gst {

std::string ElementFactory::PackageOf(const std::string& factory) {
  // The elements this program makes, by the package Debian 12 ships them in.
  static const std::map<std::string, std::string> packages = {
      {"avenc_wmv2", "gstreamer1.0-libav"},         {"avenc_wmav2", "gstreamer1.0-libav"},
      {"asfmux", "gstreamer1.0-plugins-bad"},       {"asfdemux", "gstreamer1.0-plugins-ugly"},
      {"videoconvert", "gstreamer1.0-plugins-base"}, {"videoscale", "gstreamer1.0-plugins-base"},
      {"videobalance", "gstreamer1.0-plugins-base"}, {"appsink", "gstreamer1.0-plugins-base"},
      {"appsrc", "gstreamer1.0-plugins-base"},      {"v4l2src", "gstreamer1.0-plugins-good"},
      {"capsfilter", "libgstreamer1.0-0"},          {"identity", "libgstreamer1.0-0"},
      {"queue", "libgstreamer1.0-0"},               {"tee", "libgstreamer1.0-0"},
      {"fakesink", "libgstreamer1.0-0"},            {"filesrc", "libgstreamer1.0-0"},
  };
  const auto it = packages.find(factory);
  // A name outside the table, such as "x264enc", gets all five plugin packages, because which one
  // ships it is not known here.
  return it != packages.end() ? it->second
                              : "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-plugins-bad, "
                                "gstreamer1.0-plugins-ugly or gstreamer1.0-libav";
}

std::string ElementFactory::MissingText(const std::string& factory) {
  // %1 is the element name and %2 is the package text; "media" is the translation context.
  return QCoreApplication::translate("media", "The GStreamer element \"%1\" is missing: install the Debian package %2.")
      .arg(QString::fromStdString(factory), QString::fromStdString(PackageOf(factory)))
      .toStdString();
}

GstElement* ElementFactory::Make(const char* factory, const char* name) {
  GstElement* element = gst_element_factory_make(factory, name);
  if (element) return element;
  // The cause is kept as well as logged, so later error reports can show it.
  const std::string cause = MissingText(factory);
  qCWarning(lcMedia).noquote() << QString::fromStdString(cause);
  ErrorCauses::Add(cause);
  return nullptr;
}

}  // namespace media::gst
