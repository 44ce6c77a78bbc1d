#pragma once
// The Broadcast tab (BASTIONE and VISTRA): how a command applied to several objects or ACL entries
// behaves, and which prompts the client shows.
//
// Contract
// - For a product whose row says broadcastWithoutAclGroup (VISTRA), grpMultiAclProc is hidden and
//   grpBroadcast takes its place at the left edge, as wide as grpMultiObjProc; "Multi_ACL" is still
//   loaded and stored unchanged.
// - Entering the page (the page control turning to it) gives the focus to the checked one of rbAdd,
//   rbAlter and rbBoth (tbsBastioneBroadcastEnter).
// - The automatic log-off that the record reads with this tab's values is the TCP / IP tab's.
#include <memory>

#include "properties/qt/TConfigTab.h"

namespace Ui {
class TTabBroadcast;
}

namespace zel {

class TTabBroadcast : public TConfigTab {
    Q_OBJECT
  public:
    TTabBroadcast(TfrmConfigure& frame, QWidget* parent);
    ~TTabBroadcast() override;

    TSessionTab tab() const override { return TSessionTab::Broadcast; }
    void customizeForProduct(const TProductTabs& row) override;
    void loadFrom(const TSessionRecord& record) override;
    void storeTo(TSessionRecord& record) const override;

    void tbsBastioneBroadcastEnter();

  private:
    std::unique_ptr<Ui::TTabBroadcast> ui;
};

}  // namespace zel
