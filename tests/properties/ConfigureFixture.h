#pragma once
// The GUI tests' registry (GuiRegistryTest) with the program-wide settings object on it, a mail
// system of the test's choosing, and helpers to open and drive the Properties dialog.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <memory>

#include "properties/qt/ModalRunner.h"
#include "properties/qt/TfrmConfigure.h"
#include "store/PasswordScrambler.h"
#include "support/qt/GuiRegistryFixture.h"
#include "transfer/RegFileImport.h"

namespace zeltest {

inline std::string scrambled(std::string text) {
    zel::ScramblePassword(text);
    return text;
}
inline std::string unscrambled(std::string text) {
    zel::UnscramblePassword(text);
    return text;
}

// A mail system with clients and a default client that a test can refuse to change.
class MailClientsBackend : public RecordingMailBackend {
  public:
    std::vector<std::string> clients;
    std::string defaultClient;
    bool refuseChange = false;
    bool writeNothing = false;  // the change is answered "no place for a default"
    std::vector<std::string> changes;
    bool listMailClients(std::vector<std::string>& list) override {
        ++discoveries;
        if (!installed) return false;
        list = clients;
        return true;
    }
    bool readDefaultMailClient(std::string& name) override {
        ++discoveries;
        if (!installed || defaultClient.empty()) return false;
        name = defaultClient;
        return true;
    }
    bool writeDefaultMailClient(const std::string& name) override {
        if (refuseChange) throw std::runtime_error("Cannot make " + name + " the default");
        if (writeNothing) return false;
        changes.push_back(name);
        defaultClient = name;
        return true;
    }
};

class ConfigureTest : public GuiRegistryTest {
  public:
    // A short wait for another writer: the tests of a locked registry stay quick.
    ConfigureTest() : GuiRegistryTest(200) {}
    void SetUp() override {
        GuiRegistryTest::SetUp();
        useProgramSettings();
    }

    // The sessions of the sample registry, and a mail system with two clients, Thunderbird the
    // default: the state the screenshots and the printed summaries are made from.
    void loadSample() {
        zel::importRegFile(hive, zeltest::readFile(ZEL_SOURCE_DIR "/samples/demo.reg"), false);
        mail.installed = true;
        mail.clients = {"Thunderbird", "Evolution"};
        mail.defaultClient = "Thunderbird";
    }

    zel::reg::RegKey sessionKey(const std::string& product = "QMV",
                                const std::string& version = "3.1.0",
                                const std::string& session = "Prod") {
        return zel::reg::RegKey::create(hive, sessionPath(product, version, session));
    }
    // A session with the values the OK checks look at.
    zel::reg::RegKey addSession(const std::string& product = "QMV",
                                const std::string& version = "3.1.0",
                                const std::string& session = "Prod") {
        auto key = sessionKey(product, version, session);
        key.setString("Server", "$ZGW1");
        key.setString("Host_IP_Addr", "10.20.1.15");
        key.setDword("TcpIp_Port", 3000);
        key.setString("Comment_Remarks", "Production");
        return key;
    }
    std::optional<std::string> text(const std::string& name, const std::string& product = "QMV",
                                    const std::string& version = "3.1.0",
                                    const std::string& session = "Prod") {
        auto key = zel::reg::RegKey::open(hive, sessionPath(product, version, session));
        if (!key) return std::nullopt;
        auto v = key->value(name);
        if (!v) return std::nullopt;
        if (auto d = v->dword(); d && v->type == zel::reg::regDword) return std::to_string(*d);
        return v->text();
    }
    // Every value of a session key as name=type:bytes, for "nothing changed" checks.
    std::vector<std::string> snapshot(const std::string& product = "QMV",
                                      const std::string& version = "3.1.0",
                                      const std::string& session = "Prod") {
        std::vector<std::string> out;
        auto key = zel::reg::RegKey::open(hive, sessionPath(product, version, session));
        if (!key) return out;
        for (const auto& v : key->values())
            out.push_back(v.name + "=" + std::to_string(v.type) + ":" +
                          std::string(v.data.begin(), v.data.end()));
        return out;
    }

    zel::TfrmConfigure& open(const char* product = "QMV", const char* version = "3.1.0",
                             const char* session = "Prod") {
        dialog.reset();
        dialog = std::make_unique<zel::TfrmConfigure>();
        locator = zel::TSessionLocator::fromArguments({product, version, session});
        EXPECT_TRUE(dialog->openSession(locator));
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return *dialog;
    }

    template <class T = QWidget>
    T* field(const char* name) {
        T* w = dialog->findChild<T*>(QString::fromLatin1(name));
        EXPECT_TRUE(w) << name;
        return w;
    }
    QLineEdit* edit(const char* name) { return field<QLineEdit>(name); }
    void setText(const char* name, const QString& value) { edit(name)->setText(value); }
    void clickOk() { QTest::mouseClick(dialog->cmdOk, Qt::LeftButton); }
    void clickCancel() { QTest::mouseClick(dialog->cmdCancel, Qt::LeftButton); }
    void clickBox(const char* name) {
        auto* b = field<QAbstractButton>(name);
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    }
    QString currentPage() {
        QWidget* page = dialog->pgcConfig->currentWidget();
        return page ? page->objectName() : QString();
    }
    QString focused() {
        QWidget* w = dialog->focusWidget();
        return w ? w->objectName() : QString();
    }
    QStringList shownTabs() {
        QStringList out;
        for (int i = 0; i < dialog->pgcConfig->count(); ++i)
            if (dialog->pgcConfig->isTabVisible(i)) out << dialog->pgcConfig->tabText(i);
        return out;
    }

    MailClientsBackend mail;
    std::unique_ptr<zel::TfrmConfigure> dialog;

  protected:
    RecordingMailBackend& mailBackend() override { return mail; }
    void closeWindows() override {
        dialog.reset();
        zel::SetModalRunner(nullptr);
    }
};

}  // namespace zeltest
