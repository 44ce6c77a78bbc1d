#pragma once
// F1 in a dialog: the program's help file at the dialog's help context, shown through the help
// layer (platform/help) as the explorer's F1 shows it. A dialog has no status bar, so what the
// explorer writes there when the help cannot be shown comes as an information box instead.
//
// Contract
// - ProgramHelpFile(): "Vistra.hlp" when the program's folder holds that file, else
//   "Bastione.hlp" when it holds that one, else "" (the name alone, as the application's help
//   file is named).
// - ShowProgramHelp(helpFile, context, owner): help::showHelp on the file in the program's folder
//   (an empty name means no help file). When the help was not shown, an information box titled
//   "Help" gives the help layer's text for the outcome (help::helpStatusText). Returns the
//   outcome.
// - InstallHelpKey(window, where): F1 anywhere in the window (whichever control has the focus)
//   asks where() for the help file and context at that moment and runs ShowProgramHelp.
#include <QString>
#include <functional>
#include <utility>

#include "platform/help/Help.h"

class QWidget;

namespace zel {

QString ProgramHelpFile();

help::HelpOutcome ShowProgramHelp(const QString& helpFile, int context);

// The help file and context of a window at the moment F1 is pressed.
using THelpWhere = std::function<std::pair<QString, int>()>;

void InstallHelpKey(QWidget* window, THelpWhere where);

}  // namespace zel
