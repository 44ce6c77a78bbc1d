#pragma once
// The plain-text summary of a session that the Properties dialog prints and that
// `zelsession summary` writes: one section per tab that the product shows, built from a session
// record and the product's row of the tab table, never from widgets.
//
// Contract
// - The result is single-byte text (Windows-1252; a character the code page cannot hold becomes
//   "?"), lines end in CR LF, indentation and columns are tab characters.
// - The first line is always "Session: " + the session name. Then, in the page control's order,
//   the sections of the tabs in product->tabs: General, TCP/IP, Email, Memory Pool, Spooler, Sound
//   Scheme, Options, Broadcast, Default Subvolume. A null product (a product the table does not
//   list) gives the first line alone.
// - Values are printed as the dialog's controls show them: a port beyond its field's range as the
//   field's bound, the time-outs as "<seconds> sec.", the automatic log-off as its minutes (0 when
//   off, at least 5 when on), the buffer size held in 2500..1048575, the owner trimmed.
// - What the dialog shows that is not a session value comes in `source`: the application and
//   version fields, the text of the time-zone box and the memory figures taken when the dialog
//   opened. buildSummary never fails: empty values give empty texts.
#include <string>
#include <vector>

#include "properties/MemoryPool.h"
#include "properties/ProductTabs.h"
#include "store/TSessionRecord.h"

namespace zel {

struct TSummarySource {
    std::string sessionName;
    std::string applicationName;     // txtAppName: the product key
    std::string applicationVersion;  // txtAppVersion: the version key
    const TProductTabs* product = nullptr;
    std::string timeZone;   // the time-zone box's text
    TMemoryFigures memory;  // the Memory Pool tab's figures
};

std::string buildSummary(const TSessionRecord& record, const TSummarySource& source);

// The provider box of the TCP / IP tab as it opens: "" without Simple MAPI; otherwise the listed
// client equal to the default one (ignoring case), else the first listed client in sorted order,
// else the default client alone.
std::string ProviderBoxText(bool mapiInstalled, std::vector<std::string> clients,
                            const std::string& defaultClient);

}  // namespace zel
