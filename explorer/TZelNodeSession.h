#pragma once
// One session of a version: a leaf shown in the list only, with address, port, server and
// comment beside its name; renamed in place, opened in the Properties dialog.
#include <functional>

#include <QChar>

#include "explorer/TZelShellNode.h"

namespace zel {

class TZelNodeSession : public TZelShellNode {
  public:
    TZelNodeSession(TfrmZelExplorer* explorer, TZelTreeView* tree, TZelListView* list);
    static const TZelNodeClass& Class();
    const TZelNodeClass& nodeClass() const override { return Class(); }
    static void setupColumns(TZelListView* list);
    static void buildListMenu(QObject* sender, QMenu* menu);
    void fillSubItems(QTreeWidgetItem* node, TZelListItem* item) override;
    void itemEditing(QObject* sender, TZelListItem* item, bool& allowEdit) override;
    void itemEdited(QObject* sender, TZelListItem* item, QString& text) override;
    void openItem(QObject* sender, TZelListItem* item) override;

    // The session commands. newSession and pasteSession act on the explorer's selected version
    // and need no session; the others act on this session. New, paste and delete end with the
    // explorer's Refresh, which frees this object: nothing touches it after that. Registry and
    // file errors raise (the explorer reports them); the user's cancel returns quietly.
    static void newSession(TfrmZelExplorer* explorer);
    static void pasteSession(TfrmZelExplorer* explorer);
    void deleteSession();
    void setDefaultSession();
    void copySession();
    void exportSession();
    // Never raises and shows nothing of its own; the temporary file is always removed.
    void mailSession();

    // Del while a caption is edited: removes the selection, else the character after the caret,
    // of the caption editor. false when no caption is being edited.
    static bool deleteInCaptionEditor(TZelListView* list);
    // "New Session #" + the smallest n >= 1 for which the sessions key has no such session.
    static std::string freeNewSessionName(const std::string& sessionsKey);
    // The subject and body of the message that carries a session (attachment named A).
    static std::string mailSubject(const std::string& product, const std::string& version,
                                   const std::string& attachmentName);
    static std::string mailBody(const std::string& product, const std::string& version,
                                const std::string& attachmentName);

    // "Session Naming Error": the session is gone (another program deleted it).
    static void reportGone(const std::string& name);

    // Drops a typed "/", "\" or a character of code 128 and above.
    static void filterNameKey(QChar& key);

    // Session column width keys, in column order.
    static const char* const kWidthKeys[5];

    std::function<void(QChar&)> savedKeyPress;
    bool editing = false;
};

}  // namespace zel
