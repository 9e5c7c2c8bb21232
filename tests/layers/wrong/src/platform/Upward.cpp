// A lower layer reaching up: the check must refuse it.
#include "media/Anything.h"
#include "platform/Own.h"
