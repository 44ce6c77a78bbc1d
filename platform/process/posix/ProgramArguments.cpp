// The POSIX backend: the program receives its arguments as bytes already.
#include "platform/process/ProgramArguments.h"

namespace zel::platform {

std::vector<std::string> programArguments(int argc, char** argv) {
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

}  // namespace zel::platform
