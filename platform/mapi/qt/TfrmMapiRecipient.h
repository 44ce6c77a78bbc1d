#pragma once
// The recipient window of the address book (AddressBook.h): one recipient, by name and e-mail
// address.
//
// Contract
// - OK with an address that is not of a plausible form shows "Recipient Address Error:" and the
//   reason through uiServices(), focuses the address and keeps the window open; an empty name
//   takes the address. Cancel (or closing the window) picks nothing.
// - AskMapiRecipient runs the window modally on the active window (with run, when given, instead
//   of QDialog::exec: tests drive the window there) and returns the recipient, or nothing when
//   cancelled. RecipientWindowScope installs it as the address book's window for its lifetime.
#include <QDialog>
#include <functional>
#include <optional>
#include <string>

#include "platform/mapi/AddressBook.h"

class QLineEdit;
class QPushButton;

namespace zel {

class TfrmMapiRecipient : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmMapiRecipient(const QString& caption = {}, QWidget* parent = nullptr);

    QLineEdit* txtRecipientName = nullptr;
    QLineEdit* txtRecipientAddress = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdCancel = nullptr;

    // The recipient after OK.
    mapi::MapiRecipDesc recipient() const;
    void cmdOkClick();
};

using TRecipientRunner = std::function<int(TfrmMapiRecipient& window)>;

std::optional<mapi::MapiRecipDesc> AskMapiRecipient(const std::string& caption,
                                                    const TRecipientRunner& run = {});

class RecipientWindowScope {
  public:
    explicit RecipientWindowScope(TRecipientRunner run = {})
        : previous_(mapi::SetRecipientPrompt([run](const std::string& caption) {
              return AskMapiRecipient(caption, run);
          })) {}
    ~RecipientWindowScope() { mapi::SetRecipientPrompt(previous_); }
    RecipientWindowScope(const RecipientWindowScope&) = delete;
    RecipientWindowScope& operator=(const RecipientWindowScope&) = delete;

  private:
    mapi::RecipientPrompt previous_;
};

}  // namespace zel
