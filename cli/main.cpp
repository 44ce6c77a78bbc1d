// Entry point of zelsession: hands the arguments to the dispatcher.
#include <iostream>

#include "cli/Commands.h"

int main(int argc, char** argv) {
    zel::cli::Args args(argv + 1, argv + argc);
    return zel::cli::zelsessionMain(args, std::cout, std::cerr);
}
