// Entry point of zelsession: takes the utility's identity and hands the arguments to the
// dispatcher.
#include <iostream>

#include "app/OwnVersion.h"
#include "cli/Commands.h"
#include "cli/ProgressLine.h"
#include "platform/fs/FileSystem.h"
#include "platform/process/ConsoleText.h"
#include "platform/process/ProgramArguments.h"

int main(int argc, char** argv) {
    // On Windows the arguments are read again in UTF-16, so that any letter arrives.
    const zel::cli::Args args = zel::platform::programArguments(argc, argv);
    // The program file carries no version resource of its own; the utility's settings (its Window
    // key) lie under the version the build gives it.
    zel::SetOwnVersionInfo(zel::BuiltVersionInfo());
    // Names in any letters show as such in a Windows console; redirected output stays UTF-8.
    zel::platform::useUnicodeConsole();
    // Progress lines go to standard error only when a person watches it.
    zel::cli::setProgressTerminal(zel::platform::standardErrorIsTerminal());
    return zel::cli::zelsessionMain(args, std::cout, std::cerr);
}
