#pragma once
// The command line of the subcommands that write a text to standard output or to a file:
// [-o|--output FILE] [--help|-h] [other options] [--] NAME... . Options may stand anywhere before
// "--"; everything after "--" is a name.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Commands.h"

namespace zel::cli {

struct OutputArgs {
    std::vector<std::string> names;
    std::string file;       // empty when no -o was given
    bool haveFile = false;  // -o was given
    bool help = false;      // --help or -h: the caller prints its usage and stops
    std::string error;      // non-empty: the line is wrong, and this says why
};

// Writes text to the -o FILE: a regular file is replaced when complete (private when the text
// holds logon values), a pipe or a character device is written into as a stream and left as it
// is; anything else is refused. Raises platform::FileError naming the file.
void writeOutputFile(const std::string& file, std::string_view text, bool privateFile);

// Reads args. extraOption is asked about every other argument that starts with '-' and returns
// true when it took it; without it (or when it returns false) the option is unknown.
OutputArgs parseOutputArgs(const Args& args,
                           const std::function<bool(const std::string&)>& extraOption = {});

}  // namespace zel::cli
