// An upper layer using the media layer's private library directly.
#include <gst/gst.h>

#include "media/Contract.h"
