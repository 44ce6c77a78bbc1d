#pragma once
// The product tab table of the Properties dialog: which tab sheets a product shows, which
// optional controls appear, and what else opening the dialog does for it; and the nine tab
// sheets in the page control's order with their captions and help contexts.
//
// Contract
// - Plain data, no Qt: the dialog, zelsession and the tests read the same table.
// - Product ids are the product key trimmed and upper-cased ("QMV", "SETUPDESK"); FindProductTabs
//   trims and upper-cases (ASCII) the id it is given. An id the table does not list gives nullptr:
//   the dialog then shows no tab at all, and the writer writes only the General and TCP / IP
//   values (see TSessionRecord.h).
// - Every listed product shows General first; the active page is General.

#include <span>
#include <string_view>

#include "store/TSessionRecord.h"

namespace zel {

struct TProductTabs {
    std::string_view productId;
    TSessionTabs tabs;               // the tab sheets shown (as tab and as page)
    bool showMask = false;           // lblMask with txtPwdMask (General)
    bool showAutoLogoff = false;     // pnlAutoOff (TCP / IP)
    bool refreshMemory = false;      // the memory figures of the Memory Pool tab are refreshed
    bool loadEventPictures = false;  // the event pictures of the Sound Scheme tab are loaded
    bool broadcastWithoutAclGroup = false;  // the Broadcast tab hides grpMultiAclProc
};

// The rows of the table, in its order.
std::span<const TProductTabs> ProductTabTable();
// The row of a product id, or nullptr when the table does not list it.
const TProductTabs* FindProductTabs(std::string_view productId);
// The tabs a product shows: the row's tabs, or none for an unlisted product.
TSessionTabs ProductSessionTabs(std::string_view productId);

// One tab sheet of the page control.
struct TTabSheetInfo {
    TSessionTab tab;
    std::string_view name;     // the tab sheet's object name ("tbsGeneral")
    std::string_view caption;  // "General"
    int helpContext;           // 0 = none
};
// The nine tab sheets in the page control's order.
std::span<const TTabSheetInfo> TabSheets();
const TTabSheetInfo& TabSheet(TSessionTab tab);

}  // namespace zel
