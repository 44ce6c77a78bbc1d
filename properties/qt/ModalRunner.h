#pragma once
// How the Properties dialog and the password mask dialog are run modally. The program runs them
// with QDialog::exec(); a test installs a runner that drives the open dialog through its controls
// and returns its result, so no test waits on a timer or a nested event loop.
//
// Contract: RunModal(dialog) returns the dialog's result (QDialog::Accepted / Rejected). While no
// runner is installed it is dialog.exec(). SetModalRunner(nullptr) restores that default. The
// runner is called on the GUI thread with a dialog that is ready to be shown.
#include <functional>

class QDialog;

namespace zel {

using TModalRunner = std::function<int(QDialog& dialog)>;

int RunModal(QDialog& dialog);
void SetModalRunner(TModalRunner runner);

}  // namespace zel
