/*
 * Creates the desktop's input-idle source as a SessionIdle built from Desktop().
 */
#include "platform/InputIdle.h"

#include "platform/SessionIdle.h"

namespace platform {

std::unique_ptr<InputIdle> InputIdle::CreateDesktop() {
  return std::make_unique<SessionIdle>(SessionIdle::Desktop());
}

}  // namespace platform
