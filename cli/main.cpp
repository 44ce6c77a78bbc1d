// Entry point of zelsession: hands the arguments to the dispatcher.
#include <iostream>

#include "cli/Commands.h"
#include "cli/ProgressLine.h"
#include "platform/fs/FileSystem.h"

int main(int argc, char** argv) {
    zel::cli::Args args(argv + 1, argv + argc);
    // Progress lines go to standard error only when a person watches it.
    zel::cli::setProgressTerminal(zel::platform::standardErrorIsTerminal());
    return zel::cli::zelsessionMain(args, std::cout, std::cerr);
}
