#pragma once
// How the explorer opens one session's Properties dialog without depending on it: start-up
// (main/AppStartup) installs the dialog as the opener before it shows the first window, and
// removes it at the end. Opening a session while none is installed does nothing.
#include <QString>
#include <functional>
#include <optional>

#include "store/TSessionLocator.h"

class QWidget;

namespace zel {

// The four fields the explorer's row shows, as the dialog left them after OK.
struct TSessionPropertiesResult {
    QString address;  // txtGateAddress, trimmed
    QString port;     // spnGatePort, decimal
    QString server;   // txtServerProc, trimmed
    QString comment;  // txtComments, trimmed
};

// Shows the dialog modally; the result after OK, nothing after Cancel.
using TOpenSessionProperties =
    std::function<std::optional<TSessionPropertiesResult>(const TSessionLocator&, QWidget* owner)>;

void SetOpenSessionProperties(TOpenSessionProperties opener);
const TOpenSessionProperties& OpenSessionProperties();

}  // namespace zel
