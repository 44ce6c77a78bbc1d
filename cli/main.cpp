// Entry point of zelsession: hands the arguments to the dispatcher.
#include <unistd.h>

#include <iostream>

#include "cli/Commands.h"
#include "cli/ProgressLine.h"

int main(int argc, char** argv) {
    zel::cli::Args args(argv + 1, argv + argc);
    // Progress lines go to standard error only when a person watches it.
    zel::cli::setProgressTerminal(isatty(STDERR_FILENO) == 1);
    return zel::cli::zelsessionMain(args, std::cout, std::cerr);
}
