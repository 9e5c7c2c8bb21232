/*
 * Defines lcChannels; messages below warning level are off unless logging rules enable them.
 */
#include "channels/ChannelsLog.h"

Q_LOGGING_CATEGORY(lcChannels, "quadrovia.channels", QtWarningMsg)
