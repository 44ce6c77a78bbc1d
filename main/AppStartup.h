#pragma once
// The steps of the program's start-up that need Qt, apart from main() so that tests can run them:
// module initialisation, the informational arguments, and the main window of the chosen level.
//
// Contract
// - InfoArgumentsText: for a first argument "--help" / "-h" or "--version" the text to print
//   (the version read from the program file's own resource); otherwise std::nullopt. Reads
//   nothing but the program file: no registry, no display.
// - InitialiseModules, in this order: the time-zone list (and the current-zone provider), the
//   program-wide settings object on the utility's own current session (its silent upgrade runs
//   through UpgradeSessions), the image library "zelimg.dll" from programFolder (or, installed, from its data folder: see
//   FindOwnFile). When the library
//   cannot be loaded it shows the error with the system's text through uiServices() and returns
//   false: start-up then ends without a window. Registry errors raise reg::RegistryError.
//   On success the explorer's Properties opener (SessionPropertiesHook) is the Properties dialog.
// - FinaliseModules removes the opener and releases the settings object (which stores its
//   window settings).
// - RunZelConfig is the whole program: main() only calls it. Right after the toolkit starts it
//   starts the program's mail-client check (TMailClientCheck), whose answer the windows use.
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Startup.h"
#include "app/TAppPathEngine.h"
#include "store/TSessionLocator.h"

namespace zel {

std::optional<std::string> InfoArgumentsText(const std::vector<std::string>& arguments);

bool InitialiseModules(const QString& programFolder);
void FinaliseModules();

// What the path engine reads: the arguments, GenericDataLocation, the program file and its
// version text.
TAppPathEngine::Inputs AppPathInputs(const std::vector<std::string>& arguments);

// openMainWindow: the explorer window at the level (TZelNodeProduct, TZelNodeApp, TZelNodeVer),
// or for level None the Properties dialog of the locator's session, whose closing ends the program
// (it needs the program-wide settings object). nullptr when the locator names no session (nothing
// to show). Registry errors while opening raise. The caller shows the window and owns it; the
// locator must outlive it.
std::unique_ptr<QWidget> openMainWindow(const TSessionLocator& locator, RootNodeClass level);

int RunZelConfig(int argc, char** argv);

}  // namespace zel
