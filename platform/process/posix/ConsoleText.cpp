// The POSIX backend: a terminal shows UTF-8 bytes as they are.
#include "platform/process/ConsoleText.h"

namespace zel::platform {

void useUnicodeConsole() {}

}  // namespace zel::platform
