// The stream server reaching into the layer it serves, and into Qt and
// GStreamer, which it must build without: the check must refuse all three.
#include "media/Anything.h"
#include <QString>
#include <gst/gst.h>

#include <QtCore/QObject>
#include <netinet/in.h>
#include "net/Own.h"
