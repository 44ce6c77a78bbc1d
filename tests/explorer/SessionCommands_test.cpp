// The session commands as the user reaches them: menus, buttons, keys and the list's context
// menu, on a real hive, with message boxes, file dialogs and the mail system scripted.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>

#include "support/TempDir.h"
#include "ExplorerFixture.h"
#include "explorer/TZelNodeSession.h"
#include "transfer/qt/TZelSessionMimeData.h"

using namespace zeltest;
namespace reg = zel::reg;

namespace {

using ValueRow = std::tuple<std::string, uint32_t, std::vector<uint8_t>>;

// Turns each value into a (name, type, data) tuple so that two keys can be compared with ==. The
// order the key returns is kept, so a copy with the same values in another order, or with one type
// changed, compares unequal.
std::vector<ValueRow> rows(const std::vector<reg::RegValue>& values) {
    std::vector<ValueRow> out;
    for (const auto& v : values) out.emplace_back(v.name, v.type, v.data);
    return out;
}

using zeltest::readFile;

// Sets an environment variable for the life of the object.
class EnvOverride {
  public:
    // The old state is read before the variable is overwritten. The name is kept as a bare
    // pointer, so it must outlive the object; the callers here pass string literals.
    EnvOverride(const char* name, const std::string& value) : name_(name) {
        // An unset variable and one set to empty text both read back as empty bytes, so this flag
        // is what lets the destructor tell them apart.
        had_ = qEnvironmentVariableIsSet(name);
        old_ = qgetenv(name);
        qputenv(name, QByteArray::fromStdString(value));
    }
    // Objects on the same variable must end in the reverse order of their making, as nested scopes
    // do: the inner TMPDIR override in the mail test puts back the outer one's folder.
    ~EnvOverride() {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

  private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

// The section header of Prod's key as it stands in registry text, without the line end, so that
// callers can follow it with a line break of their own.
const char* const kProdKeyLine =
    "[HKEY_CURRENT_USER\\Software\\Veltrane Systems Inc.\\QMV\\3.1.0\\Sessions\\Prod]";

}  // namespace

// Helpers for the tests below, tied to version 3.1.0 of QMV. Those named after keys read or write
// the hive directly, so a test can compare what is stored with what the list shows.
class SessionCommandsTest : public ExplorerTest {
  protected:
    // The name may go on into a subkey, as in "Prod\\DefaultACLs".
    std::string sessionKey(const std::string& name) {
        return sessionsPath("QMV", "3.1.0") + "\\" + name;
    }
    bool sessionExists(const std::string& name) { return hive->keyExists(sessionKey(name)); }
    // The stored text as it is, neither trimmed nor changed in case. A missing key and a missing
    // value both give an empty string.
    std::string current() {
        auto key = reg::RegKey::open(hive, std::string(zel::kMakerRootKey) + "\\QMV\\3.1.0");
        auto v = key ? key->value("CurrentSession") : std::nullopt;
        return v ? v->text() : std::string();
    }
    QLineEdit* editor() { return qobject_cast<QLineEdit*>(list()->editor()); }
    // Escape drops the rename, so the session keeps the name it was created with. With no editor
    // open this just lets pending events run.
    void endEdit() {
        if (QLineEdit* e = editor()) QTest::keyClick(e, Qt::Key_Escape);
        pump();
    }
    // Runs an item of the list's context menu on the session (or on empty space for none).
    void contextCommand(const char* name, const char* caption) {
        // Set before the click, because the menu opens and is answered while the right click is
        // being handled.
        triggerInMenu = caption;
        int row = name ? list()->indexOf(list()->findCaption(name)) : -1;
        // The empty space is taken to be five pixels in from the lower left corner of the
        // viewport, which holds as long as the sessions do not fill the list down to there.
        rightClickList(row >= 0 ? itemRect(row).center()
                                : QPoint(5, list()->currentView()->viewport()->height() - 5));
        // Cleared so that a menu opened later does not run this item again.
        triggerInMenu.clear();
    }
    // The session Prod with values of every kind, logon values and an ACL template.
    void richProd() {
        // Prod already exists after sampleData(), and its values stay: the new ones are added
        // behind them. prodFileText() relies on this order, so a value added or moved here must be
        // matched there.
        auto key = reg::RegKey::create(hive, sessionKey("Prod"));
        key.setString("User", "alice");
        key.setString("Password", "0123456789ABCDEF01234567");
        key.setString("Note", "say \"hi\" \\ there");
        key.setExpandString("LogDir", "%TEMP%\\zel");
        key.setBinary("Blob", {1, 2, 0, 3});
        key.setMultiString("Hosts", {"a", "b"});
        auto acls = key.createSubkey("DefaultACLs");
        acls.setString("$DATA.SUB", "NNNN");
        acls.setDword("Flags", 7);
    }
    // The flag lies on the root key, not on the version or the session. With 1 a copied session
    // carries User and Password, with 0 it does not.
    void setExportLogonInfo(uint32_t value) {
        reg::RegKey::create(hive, zel::kMakerRootKey).setDword("ExportLogonInfo", value);
    }
    // Prod's registry text as Export writes it (the file form has no DefaultACLs section).
    static std::string prodFileText(bool withLogon) {
        // The number is written as eight hex digits, so port 3000 becomes 00000bb8, and its name
        // appears in lower case. LogDir, Blob and Hosts from richProd() are not in the text: of
        // the kinds used there, plain strings and numbers are what the file holds.
        std::string t = std::string("REGEDIT4\r\n\r\n") + kProdKeyLine + "\r\n" +
                        "\"Host_IP_Addr\"=\"192.168.1.10\"\r\n" +
                        "\"tcpip_port\"=dword:00000bb8\r\n" + "\"Server\"=\"$ZELP\"\r\n" +
                        "\"Comment_Remarks\"=\"Production\"\r\n";
        // The logon lines belong between Comment_Remarks and Note, because richProd() sets them
        // before Note.
        if (withLogon) t += "\"User\"=\"alice\"\r\n\"Password\"=\"0123456789ABCDEF01234567\"\r\n";
        return t + "\"Note\"=\"say \\\"hi\\\" \\\\ there\"\r\n";
    }
};

// With #1 and #3 taken, the first run fills the gap with #2. After that 1 to 3 are in use, so the
// next runs give #4 and #5. The cases build on each other and cannot be reordered without changing
// the expected names.
TEST_F(SessionCommandsTest, NewTakesTheSmallestFreeNumberFromEveryEntryPoint) {
    sampleData();
    addSession("QMV", "3.1.0", "New Session #1");
    addSession("QMV", "3.1.0", "New Session #3");
    open(zel::TZelNodeVer::Class());
    // An unusual width, so that the check after each run shows that the refresh kept the user's
    // column and did not set it anew.
    list()->setColumnWidth(1, 222);
    // Another session is selected at the start, so the later check of the selection proves that
    // the command moved it to the new one.
    selectSession("Test");

    struct Case {
        const char* via;
        std::function<void()> run;
        const char* created;
    } cases[] = {
        {"File menu", [&] { explorer->mnuFileNew->trigger(); }, "New Session #2"},
        {"New button", [&] { explorer->tbbNew->trigger(); }, "New Session #4"},
        {"context menu", [&] { contextCommand(nullptr, "&New"); }, "New Session #5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.via);
        c.run();
        // Must stop the test on failure: the next line dereferences the opened key without
        // checking it.
        ASSERT_TRUE(sessionExists(c.created));
        auto key = *reg::RegKey::open(hive, sessionKey(c.created));
        EXPECT_EQ(key.value("Protocol")->text(), "TCPIP");
        EXPECT_EQ(key.value("TcpIp_Port")->dword(), 1024u);
        EXPECT_TRUE(listCaptions().contains(c.created));  // refreshed
        ASSERT_TRUE(list()->isEditing());                 // the rename starts at once
        EXPECT_EQ(list()->selected()->caption, c.created);
        EXPECT_EQ(editor()->text(), c.created);
        // The editor has to be closed before the next case starts its own rename. Escape leaves
        // the given name in place, so the number stays taken.
        endEdit();
        EXPECT_EQ(list()->columnWidth(1), 222);
    }
    EXPECT_EQ(current(), "Prod");  // not the first session: the default stays
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(SessionCommandsTest, FirstNewSessionOfAnEmptiedVersionBecomesTheDefault) {
    sampleData();
    open(zel::TZelNodeVer::Class());
    // Every session removed behind the explorer's back.
    hive->deleteTree(sessionKey("Prod"));
    // The window is not refreshed here, so its list still shows both sessions when New runs. The
    // command has to judge by the hive that the version is empty.
    hive->deleteTree(sessionKey("Test"));
    explorer->mnuFileNew->trigger();
    EXPECT_EQ(listCaptions(), QStringList{"New Session #1"});
    EXPECT_EQ(current(), "New Session #1");
    // Picture 4 marks the default session, picture 3 the others.
    EXPECT_EQ(list()->item(0)->imageIndex, 4);
    EXPECT_TRUE(list()->isEditing());
}

TEST_F(SessionCommandsTest, PasteReproducesTheCopiedSession) {
    // Each pass builds the hive and the window from nothing, so the logon flag is the one
    // difference between them.
    for (bool logon : {false, true}) {
        SCOPED_TRACE(logon ? "with logon values" : "without logon values");
        sampleData();
        richProd();
        setExportLogonInfo(logon ? 1 : 0);
        open(zel::TZelNodeVer::Class());
        selectSession("Prod");
        explorer->mnuEditCopy->trigger();
        explorer->mnuEditShiftIns->trigger();

        ASSERT_TRUE(sessionExists("New Session #1"));
        std::vector<ValueRow> expected;
        // The expected rows come from Prod itself, in its own order. Without the flag just User
        // and Password are dropped; the expandable, binary and multi-string values must survive
        // the clipboard although the exported file leaves them out.
        for (const auto& r : rows(reg::RegKey::open(hive, sessionKey("Prod"))->values()))
            if (logon || (std::get<0>(r) != "User" && std::get<0>(r) != "Password"))
                expected.push_back(r);
        EXPECT_EQ(rows(reg::RegKey::open(hive, sessionKey("New Session #1"))->values()), expected);
        // The ACL template is copied in both passes, whatever the logon flag says.
        EXPECT_EQ(
            rows(reg::RegKey::open(hive, sessionKey("New Session #1\\DefaultACLs"))->values()),
            rows(reg::RegKey::open(hive, sessionKey("Prod\\DefaultACLs"))->values()));
        ASSERT_TRUE(list()->isEditing());
        EXPECT_EQ(list()->selected()->caption, "New Session #1");
        endEdit();
        EXPECT_TRUE(ui.messages.empty());
        closeExplorer();
        // Without this the second pass would find "New Session #1" still there and its paste would
        // become #2. The window is closed first so that it does not stand on keys that are gone.
        hive->deleteTree(zel::kMakerRootKey);
    }
}

TEST_F(SessionCommandsTest, PasteWithNothingOnTheClipboardGivesAnEmptySession) {
    sampleData();
    open(zel::TZelNodeVer::Class());
    QApplication::clipboard()->clear();
    contextCommand(nullptr, "&Paste");  // disabled in the menu: run it as Shift+Ins does
    explorer->mnuEditShiftIns->trigger();
    auto key = reg::RegKey::open(hive, sessionKey("New Session #1"));
    ASSERT_TRUE(key);
    // A paste of nothing creates just the key. It does not fall back on the Protocol and
    // TcpIp_Port values that New writes.
    EXPECT_EQ(key->info().valueCount, 0u);
    EXPECT_EQ(key->info().subkeyCount, 0u);
    EXPECT_TRUE(list()->isEditing());
    EXPECT_EQ(list()->selected()->caption, "New Session #1");
}

TEST_F(SessionCommandsTest, DamagedBlockOnTheClipboardWritesNothing) {
    sampleData();
    open(zel::TZelNodeVer::Class());
    // The blocks with zero bytes inside need their length given, since QByteArray would otherwise
    // stop at the first zero. When one of them is edited the length must be counted again: the
    // last has 4 + 4 + 4 + 5 + 4 = 21 bytes.
    const QByteArray blocks[] = {
        QByteArray("x"), QByteArray("\xff\xff\xff\xff\0\0\0\0", 8),  // counts beyond the data
        QByteArray("\1\0\0\0\0\0\0\0\4\0\0\0Name\0\1\0\0\0", 21),    // cut inside a record
    };
    for (const auto& block : blocks) {
        ui.messages.clear();
        // The clipboard takes ownership of the data, so each round needs a new object and must not
        // delete it.
        auto* data = new QMimeData;
        data->setData(zel::sessionMimeType("ZELQMV"), block);
        QApplication::clipboard()->setMimeData(data);
        explorer->mnuEditShiftIns->trigger();
        // The key must not be left behind half filled or empty, so the block has to be found bad
        // before anything stays in the hive.
        EXPECT_FALSE(sessionExists("New Session #1"));
        EXPECT_EQ(listCaptions(), (QStringList{"Prod", "Test"}));
        EXPECT_FALSE(list()->isEditing());
        ASSERT_EQ(ui.messages.size(), 1u);
        // A search backwards from position 0 can match just at the start, so this tests the
        // prefix; the wording after it is left open.
        EXPECT_EQ(ui.messages[0].text.rfind("Session Paste Error:\r\n", 0), 0u);
        EXPECT_EQ(ui.messages[0].icon, zel::MsgIcon::error);
    }
    ui.messages.clear();
    QApplication::clipboard()->clear();
}

TEST_F(SessionCommandsTest, DelWhileRenamingEditsTheCaptionAndNeverDeletesASession) {
    sampleData();
    open(zel::TZelNodeVer::Class());
    explorer->activateWindow();
    selectSession("Test");
    list()->editCaption(list()->selected());
    ASSERT_TRUE(list()->isEditing());
    // Taken once and used for all entries, so the test also depends on the commands leaving this
    // editor open. If one of them ended the rename, the pointer would no longer be valid.
    QLineEdit* edit = editor();
    struct Entry {
        const char* via;
        std::function<void()> press;
    } entries[] = {
        {"Del key", [&] { QTest::keyClick(edit, Qt::Key_Delete); }},
        {"File menu", [&] { explorer->mnuFileDelete->trigger(); }},
        {"Delete button", [&] { explorer->tbbDelete->trigger(); }},
    };
    const QString text = QStringLiteral("Test");
    for (const auto& e : entries) {
        // The last position is behind the final letter, where there is nothing to delete. At 1 the
        // text "Test" becomes "Tst"; at 4 it stays "Test", and QString::remove() likewise does
        // nothing past the end.
        for (int pos = 0; pos <= text.size(); ++pos) {
            SCOPED_TRACE(std::string(e.via) + " at " + std::to_string(pos));
            edit->setText(text);
            edit->setCursorPosition(pos);
            e.press();
            QString expected = text;
            expected.remove(pos, 1);
            EXPECT_EQ(edit->text(), expected);
            EXPECT_EQ(edit->cursorPosition(), pos);
        }
        SCOPED_TRACE(e.via);
        edit->setText(text);
        // Selects "es", so one press must remove both letters and leave "Tt".
        edit->setSelection(1, 2);
        e.press();
        EXPECT_EQ(edit->text(), "Tt");
        // setText() empties the undo history, so the deletion is the one step to take back. This
        // fails if a command replaced the text instead of editing it.
        edit->undo();
        EXPECT_EQ(edit->text(), text);
    }
    // Escape rather than Return, so the text left in the editor is not applied as a new name.
    endEdit();
    EXPECT_TRUE(sessionExists("Test"));
    EXPECT_TRUE(sessionExists("Prod"));
    EXPECT_EQ(listCaptions(), (QStringList{"Prod", "Test"}));
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(SessionCommandsTest, DefaultSessionIsNeverDeleted) {
    // The stored name may differ from the key's in case and in blanks around it and still protects
    // the session: "  PROD  " stands for Prod.
    for (const char* stored : {"Prod", "prod", "  PROD  "}) {
        SCOPED_TRACE(stored);
        sampleData();
        setCurrent("QMV", "3.1.0", stored);
        open(zel::TZelNodeVer::Class());
        explorer->activateWindow();
        selectSession("Prod");
        // The key press is to reach the list and not a caption editor, where Del would edit text
        // instead.
        list()->currentView()->setFocus();
        QTest::keyClick(list()->currentView(), Qt::Key_Delete);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text,
                  "Session Delete Error:\r\nYou cannot delete a default session.");
        EXPECT_EQ(ui.messages[0].icon, zel::MsgIcon::error);
        EXPECT_EQ(ui.messages[0].buttons, zel::MsgButtons::ok);
        EXPECT_TRUE(sessionExists("Prod"));
        ui.messages.clear();
        // Closed before the next round changes CurrentSession, so that each window reads the
        // stored name afresh.
        closeExplorer();
    }
}

TEST_F(SessionCommandsTest, DeleteAsksEveryTimeAndNoChangesNothing) {
    sampleData();
    open(zel::TZelNodeVer::Class());
    list()->setColumnWidth(3, 150);
    selectSession("Test");
    // Answers are scripted before the command runs, because the message box is answered inside the
    // trigger() call.
    ui.answerMessages({zel::MsgResult::no});
    explorer->tbbDelete->trigger();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "Session Delete Confirmation:\r\nAre you sure you want to delete the \"Test\" "
              "session.");
    EXPECT_EQ(ui.messages[0].icon, zel::MsgIcon::question);
    EXPECT_EQ(ui.messages[0].buttons, zel::MsgButtons::yesNo);
    EXPECT_TRUE(sessionExists("Test"));
    EXPECT_EQ(listCaptions(), (QStringList{"Prod", "Test"}));

    ui.answerMessages({zel::MsgResult::yes});
    contextCommand("Test", "&Delete");
    // The first question is still in the record, so 2 means that the second deletion asked again
    // and did not reuse the earlier answer.
    EXPECT_EQ(ui.messages.size(), 2u);
    EXPECT_FALSE(sessionExists("Test"));
    EXPECT_EQ(listCaptions(), QStringList{"Prod"});
    // The list was filled again after the deletion; the width set at the start must outlast that.
    EXPECT_EQ(list()->columnWidth(3), 150);
    ui.messages.clear();
}

TEST_F(SessionCommandsTest, SetAsDefaultMovesThePicturesAtOnce) {
    sampleData();
    open(zel::TZelNodeVer::Class());
    // Added behind the window's back as a probe: if the command listed the sessions again, this
    // one would show up in the captions checked below.
    addSession("QMV", "3.1.0", "Added Meanwhile");
    // These pointers stay valid just as long as the list keeps its items, which is the very thing
    // the test is about.
    zel::TZelListItem* prod = list()->findCaption("Prod");
    zel::TZelListItem* test = list()->findCaption("Test");
    EXPECT_EQ(prod->imageIndex, 4);
    contextCommand("Test", "Set As De&fault");
    EXPECT_EQ(current(), "Test");
    EXPECT_EQ(prod->imageIndex, 3);  // the same items: the list was not enumerated again
    EXPECT_EQ(test->imageIndex, 4);
    EXPECT_EQ(listCaptions(), (QStringList{"Prod", "Test"}));

    selectSession("Prod");
    explorer->mnuFileSetDefault->trigger();
    EXPECT_EQ(current(), "Prod");
    EXPECT_EQ(prod->imageIndex, 4);
    EXPECT_EQ(test->imageIndex, 3);
}

TEST_F(SessionCommandsTest, ExportOffersTheSessionFileInTheDocumentsFolder) {
    sampleData();
    richProd();
    const std::string home = dir.file("home");
    EnvOverride homeEnv("HOME", home);
    // The documents folder can be redirected by a file in the user's configuration folder.
    // Pointing that elsewhere keeps the settings of whoever runs the test out of the result.
    EnvOverride configEnv("XDG_CONFIG_HOME", dir.file("config"));
    std::filesystem::create_directories(home + "/Documents");
    open(zel::TZelNodeVer::Class());
    selectSession("Prod");

    const std::string target = dir.file("Prod.reg");
    ui.answerFiles({target});
    explorer->mnuFileExport->trigger();
    ASSERT_EQ(ui.fileRequests.size(), 1u);
    const auto& r = ui.fileRequests[0];
    EXPECT_EQ(r.fileName, "Prod.reg");
    EXPECT_EQ(r.initialDir, home + "/Documents");
    EXPECT_EQ(r.filter, "Registration Files|*.reg|All Files (*.*)|*.*");
    EXPECT_EQ(r.filterIndex, 1);
    EXPECT_EQ(r.defaultExt, "reg");
    EXPECT_TRUE(r.overwritePrompt);
    EXPECT_TRUE(r.pathMustExist);
    EXPECT_TRUE(r.hideReadOnly);
    // ExportLogonInfo was not set, so the file comes without User and Password although Prod has
    // both.
    EXPECT_EQ(readFile(target), prodFileText(false));

    // Cancelled: nothing written. Without a documents folder: the cache directory.
    std::filesystem::remove(target);
    // This removes an empty folder only, which works because the export went to another place.
    std::filesystem::remove(home + "/Documents");
    // No file name stands for Cancel in the dialog.
    ui.answerFiles({std::nullopt});
    contextCommand("Prod", "E&xport...");
    ASSERT_EQ(ui.fileRequests.size(), 2u);
    EXPECT_EQ(ui.fileRequests[1].initialDir, zel::CacheDirectory());
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(SessionCommandsTest, MailSendsTheSessionFileAndAlwaysRemovesIt) {
    sampleData();
    richProd();
    const std::string tmp = dir.file("tmp");
    std::filesystem::create_directories(tmp);
    EnvOverride tmpEnv("TMPDIR", tmp);
    // With TMPDIR pointed at a folder of the test's own, anything found in it was left by the
    // command, so "empty" is a full check for forgotten files.
    auto tmpEmpty = [&] { return std::filesystem::is_empty(tmp); };

    // Without a mail client every "Email To" is off (File menu, button, context menu), and each
    // says why; nothing is sent and no temporary file is left.
    mail.installed = false;
    open(zel::TZelNodeVer::Class());
    const QString why = "Send To Mail Recipient (off: no mail client is installed; set one up, "
                        "then choose Refresh)";
    EXPECT_FALSE(explorer->mnuFileEmail->isEnabled());
    EXPECT_FALSE(explorer->tbbSendTo->isEnabled());
    EXPECT_EQ(explorer->mnuFileEmail->toolTip(), why);
    EXPECT_EQ(explorer->tbbSendTo->toolTip(), why);
    // Starts without a value, so the comparison with false below also fails if the menu never
    // opened or lacks the item.
    std::optional<bool> contextMailEnabled;
    QString contextMailHint;
    const auto showMenu = explorer->popupMenu;
    // Looks at the item while the menu exists and then passes the menu on, so that
    // contextCommand() still works. The lambda refers to locals of this test and is therefore
    // replaced by the saved one right after use.
    explorer->popupMenu = [&](QMenu* menu, QPoint pos) {
        for (QAction* a : menu->actions())
            if (a->text() == "&Email To...") {
                contextMailEnabled = a->isEnabled();
                contextMailHint = a->toolTip();
            }
        showMenu(menu, pos);
    };
    contextCommand("Prod", "&Email To...");
    explorer->popupMenu = showMenu;
    EXPECT_EQ(contextMailEnabled, false);
    EXPECT_EQ(contextMailHint, why);
    EXPECT_TRUE(mail.sent.empty());
    EXPECT_TRUE(tmpEmpty());
    EXPECT_TRUE(ui.messages.empty());
    closeExplorer();

    // With one (found by the user's Refresh): the message as the clients' users know it, the
    // export text attached.
    mail.installed = true;
    zel::setMapiBackend(&mail);
    open(zel::TZelNodeVer::Class());
    EXPECT_FALSE(explorer->tbbSendTo->isEnabled());  // the program's answer is kept
    explorer->tbbRefresh->trigger();
    // The answer arrives in the background. Checked straight after the refresh, the button would
    // still show the old one.
    awaitMailCheck();
    EXPECT_TRUE(explorer->tbbSendTo->isEnabled());
    selectSession("Prod");
    explorer->tbbSendTo->trigger();
    ASSERT_EQ(mail.sent.size(), 1u);
    const auto& m = mail.sent[0].message;
    EXPECT_EQ(m.subject, "ZEL QMV 3.1.0 Session (Prod.reg)");
    EXPECT_EQ(m.noteText,
              "Open the attached (Prod.reg) file (by right-clicking on attachment, in most email "
              "readers). When asked what would you like to do with this file, select \"open it\" "
              "and the ZEL QMV 3.1.0 session information will be added to the Windows Registry "
              "database.\r\n\r\nContact your email administrator for alternative methods if "
              "required, and avoid having spaces in the session name and/or file path if the "
              "attachment is saved to disk.");
    ASSERT_EQ(m.files.size(), 1u);
    EXPECT_EQ(m.files[0].fileName, "Prod.reg");
    // The text was recorded at the moment of sending, since the file itself must be gone once the
    // command returns, as the next check shows.
    EXPECT_EQ(mail.sent[0].attachmentContents[0], prodFileText(false));
    EXPECT_TRUE(tmpEmpty());

    // A failed send (reported by the mail layer) and a missing temporary folder: no file left.
    mail.sendResult = zel::mapi::mapiErrorFailure;
    // The failed attempt is still recorded by the scripted mail system, so the count of sent
    // messages goes from 1 to 2 here, and the user gets one message.
    explorer->mnuFileEmail->trigger();
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(tmpEmpty());
    {
        // With no folder to write the file to, the command stops before mailing and shows nothing:
        // both counts stay where the failed send left them. The inner scope brings the good folder
        // back for the rest of the test.
        EnvOverride missing("TMPDIR", dir.file("no such folder"));
        explorer->mnuFileEmail->trigger();
        EXPECT_EQ(mail.sent.size(), 2u);
        EXPECT_EQ(ui.messages.size(), 1u);
    }
    ui.messages.clear();

    // Without a selection the toolbar's "Email To" only beeps.
    list()->clearSelection();
    explorer->tbbSendTo->trigger();
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_EQ(mail.sent.size(), 2u);
}

TEST_F(SessionCommandsTest, CopyAndDragGiveFileManagersTheRegFileWithItsAclTemplate) {
    sampleData();
    richProd();
    // Below the root the private format is "ZEL" + the product key (at the root it would be the
    // locator's internal name).
    open(zel::TZelNodeApp::Class());
    select(child(root(), "Version 3.1.0"));
    std::unique_ptr<QMimeData> dragged;
    // Replaces the drag's own event loop, which would wait for a real mouse. The data passed in
    // becomes the test's to delete, hence the unique_ptr.
    explorer->dragLoop = [&](QWidget*, QMimeData* data) { dragged.reset(data); };

    // Used for both the clipboard and the drag, which must offer the same file. A failed ASSERT
    // leaves just this lambda, so the rest of the test goes on.
    auto checkFile = [](const QMimeData* data) {
        ASSERT_TRUE(data);
        QList<QUrl> urls = data->urls();
        ASSERT_EQ(urls.size(), 1);
        ASSERT_TRUE(urls[0].isLocalFile());
        // The file is named after the product, not the session, unlike Export's "Prod.reg".
        EXPECT_EQ(urls[0].fileName(), "ZELQMV.REG");
        const std::string text = readFile(urls[0].toLocalFile().toStdString());
        EXPECT_EQ(text.rfind(std::string("REGEDIT4\r\n\r\n") + kProdKeyLine + "\r\n", 0), 0u);
        // A blank line separates the sections, and the subkey has its full path in the header. The
        // number's name is in lower case here too: richProd() stores "Flags", the file has
        // "flags".
        EXPECT_NE(text.find("\r\n\r\n[HKEY_CURRENT_USER\\Software\\Veltrane Systems "
                            "Inc.\\QMV\\3.1.0\\Sessions\\Prod\\DefaultACLs]\r\n"
                            "\"$DATA.SUB\"=\"NNNN\"\r\n\"flags\"=dword:00000007\r\n"),
                  std::string::npos);
        EXPECT_EQ(text.find("alice"), std::string::npos);  // no logon values without the flag
    };

    selectSession("Prod");
    contextCommand("Prod", "&Copy");
    checkFile(QApplication::clipboard()->mimeData());
    QApplication::clipboard()->clear();

    // A drag: press on the session and move more than ten pixels with the button held.
    QWidget* viewport = list()->currentView()->viewport();
    QPoint from = itemRect(list()->indexOf(list()->findCaption("Prod"))).center();
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    QPoint to = from + QPoint(12, 6);
    // A move has no button of its own, so the first button argument is empty and the second names
    // the one held down. Without the held button this would be plain hovering and start no drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(to), viewport->mapToGlobal(QPointF(to)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    // Delivered at once, so the drag has already handed over its data when the button is released
    // below.
    QApplication::sendEvent(viewport, &move);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
    checkFile(dragged.get());
}

TEST_F(SessionCommandsTest, MailClientIsAskedAgainOnlyWhenTheUserRefreshes) {
    sampleData();
    mail.installed = true;
    open(zel::TZelNodeProduct::Class());
    EXPECT_EQ(mailCheck->asked(), 1);  // once, when the first window opened
    QTreeWidgetItem* qmv = child(root(), "QMV");
    select(qmv);
    select(child(qmv, "Version 3.1.0"));
    EXPECT_TRUE(explorer->tbbSendTo->isEnabled());
    // Going to another version and back through the tree does not ask the mail system; the count
    // two lines on covers these selections as well as the New command.
    select(child(qmv, "Version 2.0.0"));
    explorer->tbbNew->trigger();  // the refresh a command makes keeps the answer
    EXPECT_EQ(mailCheck->asked(), 1);
    // The user's Refresh asks again in the background; the kept answer stands meanwhile.
    mail.installed = false;
    explorer->tbbRefresh->trigger();
    // Counts the question when it is put, not when it is answered, which is why the button can
    // still be on in the next line.
    EXPECT_EQ(mailCheck->asked(), 2);
    EXPECT_TRUE(explorer->tbbSendTo->isEnabled());
    awaitMailCheck();
    EXPECT_FALSE(explorer->tbbSendTo->isEnabled());
    EXPECT_FALSE(explorer->mnuFileEmail->isEnabled());
}
