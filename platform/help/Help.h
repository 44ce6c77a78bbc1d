#pragma once
// The help layer: shows a help file at a help context, as the Windows help engine does for a
// window's F1. A viewer backend does the showing; the desktop one (platform/qt/DesktopHelpViewer)
// opens the file with the program the desktop has for its type. A Windows backend would hand the
// context on; the desktop one cannot and shows the file's start.
//
// Contract
// - showHelp(file, context) with a full path: noHelpFile when the path is empty, fileMissing when
//   no such file exists, noViewer when no viewer is installed or the viewer could not show it
//   (no program for the type), shown otherwise. It never raises and changes nothing on disk.
// - setHelpViewer does not take ownership and returns the viewer installed before; nullptr
//   means none, so that a program or test that installed nothing never starts another program.
// - helpStatusText gives the one-line text a window's status bar shows for an outcome.
#include <string>

namespace zel::help {

class IHelpViewer {
  public:
    virtual ~IHelpViewer() = default;
    // Shows the file (full path, known to exist); false when nothing could show it.
    virtual bool show(const std::string& file, int context) = 0;
};

IHelpViewer* setHelpViewer(IHelpViewer* viewer);

enum class HelpOutcome { shown, noHelpFile, fileMissing, noViewer };

HelpOutcome showHelp(const std::string& file, int context);

// "Opening help file X ...", "No help file is installed beside the program.", "The help file X
// is missing.", "No program is set up to open the help file X." (X the file's name).
std::string helpStatusText(HelpOutcome outcome, const std::string& file);

}  // namespace zel::help
