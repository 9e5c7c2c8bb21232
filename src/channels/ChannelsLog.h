#pragma once
#include <QLoggingCategory>

// "quadrovia.channels": what the commands do to each channel (monitoring,
// recording, a camera gone or back) and why a command failed. Warnings and up
// by default; QT_LOGGING_RULES="quadrovia.channels.info=true" for the rest.
Q_DECLARE_LOGGING_CATEGORY(lcChannels)
