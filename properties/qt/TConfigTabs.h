#pragma once
// The factories of the tab sheets that are built, keyed by sheet. The sheets themselves (order,
// names, captions, help contexts) are the product tab table's (properties/ProductTabs.h). A tab is
// plugged in by giving it a factory here; a sheet without one has no page, and the dialog treats
// it as not shown whatever the product table says (no page, no checks).
#include <functional>

#include "store/TSessionRecord.h"

class QWidget;

namespace zel {

class TConfigTab;
class TfrmConfigure;

using TConfigTabFactory = std::function<TConfigTab*(TfrmConfigure& frame, QWidget* parent)>;

// The factory of a sheet; empty while that tab is not built.
TConfigTabFactory ConfigTabFactory(TSessionTab tab);

}  // namespace zel
