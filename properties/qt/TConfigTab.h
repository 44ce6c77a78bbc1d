#pragma once
// One tab sheet of the Properties dialog: a widget that moves its values between its controls and
// the session record, and makes its own checks when OK is pressed.
//
// Contract
// - The frame creates each tab once, with the dialog, in the page control's order (see
//   TConfigTabs.h); the tab's objectName is its sheet name (tbsGeneral, tbsTcpIp, ...) and its
//   controls carry their own names.
// - customizeForProduct runs while the dialog is opened, before loading, with the product's row of
//   the tab table; a tab shows or hides its optional controls there.
// - loadFrom sets the controls from the record; it runs for every tab, visible or not (hidden tabs
//   still hold their controls). Texts are set with ShowText (FieldText.h): whole, whatever the
//   field's typing limit, and from their start. storeTo writes the controls' values into the record; the frame
//   calls it for every tab and the writer skips the values of hidden tabs.
// - okCheck runs only while the tab is visible, in the frame's fixed order of checks. It returns
//   the first failure it finds, or nothing. A check may change fields (trimming, a resolved name).
#include <QString>
#include <QWidget>
#include <optional>
#include <string>

#include "store/TSessionRecord.h"

namespace zel {

class TfrmConfigure;
struct TProductTabs;

// A failed OK check.
struct TOkFailure {
    enum class Kind {
        stop,            // error box "Error"; the checks end here
        goOn,            // error box "Error"; the checks go on, OK stays failed
        standardReport,  // the application's standard error report; the checks end here
    };
    Kind kind = Kind::stop;
    QWidget* focus = nullptr;  // the field to focus (on this tab)
    std::string message;
};

class TConfigTab : public QWidget {
    Q_OBJECT
  public:
    TConfigTab(TfrmConfigure& frame, QWidget* parent) : QWidget(parent), frame_(frame) {}

    virtual TSessionTab tab() const = 0;
    virtual void customizeForProduct(const TProductTabs& /*row*/) {}
    virtual void loadFrom(const TSessionRecord& record) = 0;
    virtual void storeTo(TSessionRecord& record) const = 0;
    virtual std::optional<TOkFailure> okCheck() { return std::nullopt; }

  protected:
    TfrmConfigure& frame() const { return frame_; }

  private:
    TfrmConfigure& frame_;
};

}  // namespace zel
