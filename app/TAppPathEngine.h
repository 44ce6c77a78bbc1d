#pragma once
// The application path engine: works out the program's cache directory once at start-up,
// creates it and publishes it (SetCacheDirectory). One program-wide instance, created right
// after the application object and kept until the program ends.
//
// The directory is "<base>/zel/<program file name up to its first "."> <version text>", where the
// base is the user's local application-data folder, or the folder of a "/cache <folder>" command
// line (exactly two arguments, the first "/cache" in any case, both trimmed). An unusable
// redirection folder is reported through uiServices() and marks the engine terminating: the
// caller then ends start-up without opening a window. A default directory that cannot be created
// is reported and start-up goes on. Nothing raises.
#include <string>
#include <vector>

namespace zel {

class TAppPathEngine {
  public:
    struct Inputs {
        std::vector<std::string> arguments;  // without the program name
        std::string localAppData;            // empty when the system has none
        std::string programFile;             // full path of the running program file
        std::string versionText;             // "3.10"; empty without a version resource
    };
    explicit TAppPathEngine(const Inputs& inputs);

    // The cache directory with a trailing "/".
    std::string cacheDirectory() const;
    bool terminating() const { return terminating_; }

    // Whether a new file can be created in the folder: "chk.tmp" is created exclusively (it must
    // not exist yet), opened for reading and writing, and removed again at once.
    static bool WriteTest(const std::string& folder);

  private:
    std::string cacheDirectory_;
    bool terminating_ = false;
};

}  // namespace zel
