/*
 * Splits a command line into names, an output file and a help flag, and writes finished text to
 * such a file. Parsing prints nothing: it stops at the first fault and returns what it has with
 * error set, so a caller must look at error and help before using the names.
 */
#include "cli/OutputArgs.h"

#include "platform/fs/FileSystem.h"

namespace zel::cli {

void writeOutputFile(const std::string& file, std::string_view text, bool privateFile) {
    platform::writeFileOrStream(
        file, text, privateFile ? platform::FileAccess::privateFile : platform::FileAccess::shared);
}

OutputArgs parseOutputArgs(const Args& args,
                           const std::function<bool(const std::string&)>& extraOption) {
    OutputArgs parsed;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "-o" || a == "--output") {
            if (parsed.haveFile) {
                parsed.error = "-o given twice";
                return parsed;
            }
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                parsed.error = "-o needs a file";
                return parsed;
            }
            parsed.file = args[++i];
            parsed.haveFile = true;
        } else if (a == "--help" || a == "-h") {
            // Help wins over whatever follows, as it did when each command parsed on its own.
            parsed.help = true;
            return parsed;
        } else if (a == "--") {
            // i stands on "--" itself, hence the + 1: in "-o f -- -x" it is 2, and "-x" becomes a
            // name.
            parsed.names.insert(parsed.names.end(), args.begin() + static_cast<long>(i) + 1,
                                args.end());
            break;
        } else if (!a.empty() && a[0] == '-') {
            // extraOption sees the argument alone, not its position, so an option it accepts
            // cannot take the following argument as its value.
            if (!extraOption || !extraOption(a)) {
                parsed.error = "unknown option " + a;
                return parsed;
            }
        } else {
            parsed.names.push_back(a);
        }
    }
    return parsed;
}

}  // namespace zel::cli
