/*
 * Takes a session through the real Qt clipboard: copied from one key, pasted into another, and
 * read as text and as a file by other consumers. Whether logon values go along is settled at the
 * time of Copy, while the session's content is read when a format is asked for. The scripted UI
 * collects messages, which lets the tests tell a silent refusal from a reported one.
 */
#include "transfer/qt/TZelSessionMimeData.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "support/ScriptedUiServices.h"
#include "support/TempDir.h"
#include "platform/text/TextEncodings.h"
#include "transfer/RegistryExport.h"

using namespace zel;
using zel::reg::Hive;
using zel::reg::RegKey;

namespace {

// Counts the requests that reach the data object, to show that copying asks for nothing.
class SessionMimeDataTest : public ::testing::Test {
  protected:
    zeltest::TempDir dir;
    zeltest::ScriptedUiServices ui;
    std::shared_ptr<Hive> hive = Hive::open(dir.file("registry.db"));
    // The name holds a character outside ASCII, so the key path has to survive as UTF-8 up to the
    // delayed read.
    const std::string path = sessionKeyPath("QMV", "3.1.0", "Prod \xC3\xA4");
    const std::string target = sessionKeyPath("QMV", "3.1.0", "New Session #1");

    void SetUp() override {
        auto k = RegKey::create(hive, path);
        k.setString("Host_IP_Addr", "10.0.0.1");
        k.setString("User", "SUPER.SUPER");
        k.setString("Password", "0123456789ABCDEF01234567");
        k.setDword("TcpIp_Port", 1024);
        // Two characters that take two bytes each in UTF-8 but one in Windows-1252, and quotes
        // that the text form must escape.
        k.setString("Comment_Remarks", "Gr\xC3\xBC\xC3\x9F \"x\"");
        k.setBinary("TZI", std::vector<uint8_t>(172, 9));
        k.createSubkey("DefaultACLs").setString("SUPER.SUPER", "G-RWEP");
    }
    void setLogonFlag(uint32_t v) {
        RegKey::create(hive, kMakerRootKey).setDword("ExportLogonInfo", v);
    }
    std::vector<reg::RegValue> pasteFromClipboard() {
        // Clears the last round's result, since leftover values would spoil the comparison of the
        // full list. The paste fills a key that the caller has already made.
        hive->deleteTree(target);
        auto fresh = RegKey::create(hive, target);
        EXPECT_TRUE(
            pasteSessionFromMimeData(QApplication::clipboard()->mimeData(), "ZELQMV", fresh));
        return fresh.values();
    }
};

std::vector<std::string> names(const std::vector<reg::RegValue>& values) {
    std::vector<std::string> out;
    for (auto& v : values) out.push_back(v.name);
    return out;
}

}  // namespace

TEST_F(SessionMimeDataTest, CopiedSessionReadsBackWithLogonValuesOnlyWhenAllowed) {
    // With flag 0 the copy is made without logon values, then the flag becomes 1 before the paste;
    // the values must still be absent. The second round runs the other way.
    for (uint32_t flag : {0u, 1u}) {
        setLogonFlag(flag);
        copySessionToClipboard(path, "ZELQMV", hive);
        setLogonFlag(1 - flag);  // the flag counts as it was at the time of Copy
        auto pasted = pasteFromClipboard();
        auto original = RegKey::open(hive, path)->values();
        if (!flag)
            original.erase(std::remove_if(original.begin(), original.end(),
                                          [](auto& v) { return isLogonValue(v.name); }),
                           original.end());
        // Compares count and order as well, and stops the test on a difference, so the loop below
        // can index both lists.
        ASSERT_EQ(names(pasted), names(original)) << flag;
        for (size_t i = 0; i < pasted.size(); ++i) {
            EXPECT_EQ(pasted[i].type, original[i].type);
            EXPECT_EQ(pasted[i].data, original[i].data);
        }
        // The ACL subkey is pasted under either flag; only values of the session key itself are
        // filtered.
        EXPECT_EQ(RegKey::open(hive, target + "\\DefaultACLs")->value("SUPER.SUPER")->text(),
                  "G-RWEP");
    }
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(SessionMimeDataTest, FormatsAreBuiltWhenAskedFor) {
    setLogonFlag(0);
    copySessionToClipboard(path, "ZELQMV", hive);
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasText());
    EXPECT_TRUE(data->hasUrls());
    EXPECT_TRUE(data->hasFormat(sessionMimeType("ZELQMV")));
    EXPECT_EQ(sessionMimeType("ZELQMV"), "application/x-qt-windows-mime;value=\"ZELQMV\"");

    // Changed after Copy: the consumer gets the session as it is now.
    RegKey::create(hive, path).setString("Host_IP_Addr", "10.9.9.9");
    // Built after the change, so it holds the new address. The false matches the flag at Copy.
    const std::string text = buildSessionText(hive, false, path, true);
    // The export is Windows-1252 while Qt holds Unicode, so both sides are brought to UTF-8.
    EXPECT_EQ(data->text().toStdString(), windows1252ToUtf8(text));
    EXPECT_NE(data->text().indexOf("10.9.9.9"), -1);
    // The first match must be the ACL value's name; an exported User line would come earlier.
    EXPECT_EQ(data->text().indexOf("SUPER.SUPER\"=\"G"), data->text().indexOf("SUPER.SUPER"));

    auto urls = data->urls();
    ASSERT_EQ(urls.size(), 1);
    ASSERT_TRUE(urls[0].isLocalFile());
    QString file = urls[0].toLocalFile();
    EXPECT_EQ(QFileInfo(file).fileName(), "ZELQMV.REG");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    EXPECT_EQ(bytes.toStdString(), text);  // Windows-1252, no BOM, DefaultACLs included
    // The ACL subkey comes last, and its line ends the file with no blank line after it.
    EXPECT_TRUE(bytes.endsWith("\"G-RWEP\"\r\n"));
}

TEST_F(SessionMimeDataTest, PasteWithoutOrWithDamagedPrivateData) {
    auto* other = new QMimeData;
    other->setText("REGEDIT4");
    // The clipboard takes ownership of the object, so the test must not delete it.
    QApplication::clipboard()->setMimeData(other);
    auto fresh = RegKey::create(hive, target);
    // Clipboard content from elsewhere is an ordinary case: the paste returns false and shows
    // nothing.
    EXPECT_FALSE(pasteSessionFromMimeData(QApplication::clipboard()->mimeData(), "ZELQMV", fresh));
    EXPECT_TRUE(ui.messages.empty());

    auto* damaged = new QMimeData;
    // The length is given because the data contains zero bytes, at which a plain C string would
    // end.
    damaged->setData(sessionMimeType("ZELQMV"), QByteArray("\x05\0\0\0\0\0\0\0\x01", 9));
    QApplication::clipboard()->setMimeData(damaged);
    EXPECT_FALSE(pasteSessionFromMimeData(QApplication::clipboard()->mimeData(), "ZELQMV", fresh));
    // Damaged private data, unlike missing data, is reported once, and no value reaches the key.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(fresh.values().empty());
}
