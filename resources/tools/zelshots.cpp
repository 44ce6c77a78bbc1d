// zelshots: renders the explorer to PNG files for a person to look at (run by hand; no test).
//
//   zelshots OUTPUT-FOLDER [REGISTRY]
//
// Without REGISTRY the explorer shows a prepared set of sessions in a registry of its own, in each
// view style and at each level. With REGISTRY (for example the sample registry imported with
// zelsession) it shows a copy of that registry after New and Set As Default; the registry itself
// is never changed. The image library is read from beside this program when it is there.
// Everything the explorer stores (window layout, column widths) goes to a temporary folder that
// is removed at the end; no question is asked and no mail client is started.
#include <stdlib.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidgetItem>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/AppPaths.h"
#include "app/OwnVersion.h"
#include "explorer/TToolBarOptions.h"
#include "explorer/TZelListView.h"
#include "explorer/TZelNodeProduct.h"
#include "explorer/TZelTreeView.h"
#include "explorer/TfrmZelExplorer.h"
#include "platform/mapi/NoMailBackend.h"
#include "platform/qt/ImageLibrary.h"
#include "platform/registry/Registry.h"
#include "store/MakerRootKey.h"
#include "store/TSessionLocator.h"
#include "transfer/Mail.h"

namespace {

namespace fs = std::filesystem;
using namespace zel;

class TempFolder {
  public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "zelshots-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
        path = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

std::string sessionsKey(const std::string& product, const std::string& version) {
    return std::string(kMakerRootKey) + "\\" + product + "\\" + version + "\\Sessions";
}

void addSession(const std::shared_ptr<reg::Hive>& hive, const std::string& product,
                const std::string& version, const std::string& name, const std::string& address,
                uint32_t port, const std::string& server, const std::string& comment) {
    auto key = reg::RegKey::create(hive, sessionsKey(product, version) + "\\" + name);
    key.setString("Host_IP_Addr", address);
    key.setDword("TcpIp_Port", port);
    key.setString("Server", server);
    if (!comment.empty()) key.setString("Comment_Remarks", comment);
}

void prepare(const std::shared_ptr<reg::Hive>& hive) {
    struct S {
        const char* name;
        const char* address;
        uint32_t port;
        const char* server;
        const char* comment;
    } sessions[] = {
        {"Production", "192.168.10.20", 3000, "$ZELP", "Main production system \\PROD1"},
        {"Test", "192.168.10.21", 3001, "$ZELT", "Test system, reset every Monday"},
        {"Development", "10.1.4.7", 4100, "$ZELD", ""},
        {"Disaster Recovery", "fe80::1:2:3:4", 3000, "$ZELP", "Standby site"},
        {"Training", "10.1.4.8", 4101, "$ZELTR", "Course room 2"},
    };
    for (const auto& s : sessions)
        addSession(hive, "QMV", "3.1.0", s.name, s.address, s.port, s.server, s.comment);
    reg::RegKey::create(hive, std::string(kMakerRootKey) + "\\QMV\\3.1.0")
        .setString("CurrentSession", "Production");
    addSession(hive, "QMV", "3.0.2", "Production", "10.0.0.1", 2000, "$ZEL", "");
    addSession(hive, "VISTRA", "4.0.1", "Default", "10.0.0.1", 2000, "$ZEL", "");
    addSession(hive, "BASTIONE", "2.5.0", "Audit", "172.16.0.5", 2500, "$BAST", "");
    addSession(hive, "BELLWARD", "1.2.0", "Default", "10.0.0.1", 2000, "$ZEL", "");
}

QTreeWidgetItem* child(QTreeWidgetItem* parent, const QString& text) {
    for (int i = 0; parent && i < parent->childCount(); ++i)
        if (parent->child(i)->text(0) == text) return parent->child(i);
    return nullptr;
}

void pump() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

bool save(TfrmZelExplorer& w, const QString& folder, const char* name) {
    pump();
    const QString file = folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png");
    if (!w.grab().save(file)) {
        std::fprintf(stderr, "zelshots: cannot write %s\n", file.toLocal8Bit().constData());
        return false;
    }
    std::printf("%s\n", file.toLocal8Bit().constData());
    return true;
}

// Opens the explorer at the product level on the current hive with version 3.1.0 of QMV
// selected.
std::unique_ptr<TfrmZelExplorer> openAtQmv(const TSessionLocator& locator) {
    auto w = std::make_unique<TfrmZelExplorer>(locator, TZelNodeProduct::Class());
    w->popupMenu = [](QMenu*, QPoint) {};
    w->resize(760, 420);
    w->show();
    (void)QTest::qWaitForWindowExposed(w.get());
    QTreeWidgetItem* root = w->tvMain->topLevelItem(0);
    root->setExpanded(true);
    if (QTreeWidgetItem* qmv = child(root, QStringLiteral("QMV"))) {
        w->tvMain->setCurrentItem(qmv);
        qmv->setExpanded(true);
        if (QTreeWidgetItem* v = child(qmv, QStringLiteral("Version 3.1.0")))
            w->tvMain->setCurrentItem(v);
    }
    return w;
}

int shootPrepared(const QString& out, const TSessionLocator& locator) {
    auto w = openAtQmv(locator);
    const char* names[] = {"explorer_large_icons", "explorer_small_icons", "explorer_list",
                           "explorer_details"};
    QAction* styles[] = {w->mnuViewLargeIcons, w->mnuViewSmallIcons, w->mnuViewList,
                         w->mnuViewDetails};
    bool ok = true;
    for (int i = 0; i < 4; ++i) {
        styles[i]->trigger();
        ok = save(*w, out, names[i]) && ok;
    }
    QTreeWidgetItem* root = w->tvMain->topLevelItem(0);
    w->tvMain->setCurrentItem(root);
    ok = save(*w, out, "explorer_products") && ok;
    w->tvMain->setCurrentItem(child(root, QStringLiteral("QMV")));
    w->mnuViewLargeIcons->trigger();
    ok = save(*w, out, "explorer_versions_large") && ok;
    w->mnuViewDetails->trigger();
    w->toolBarOptions()->showText->trigger();  // off
    ok = save(*w, out, "explorer_toolbar_without_text") && ok;
    w->close();
    return ok ? 0 : 1;
}

int shootAfterNewAndDefault(const QString& out, const TSessionLocator& locator) {
    auto w = openAtQmv(locator);
    w->tbbNew->trigger();  // the new session's rename starts at once
    if (auto* edit = qobject_cast<QLineEdit*>(w->lvMain->editor())) {
        edit->selectAll();
        QTest::keyClicks(edit, "Night Shift");
        QTest::keyClick(edit, Qt::Key_Return);
    }
    pump();
    w->lvMain->clearSelection();
    if (TZelListItem* item = w->lvMain->findCaption(QStringLiteral("Night Shift"))) {
        w->lvMain->setSelected(item);
        w->mnuFileSetDefault->trigger();
    }
    const bool ok = save(*w, out, "explorer_new_and_default");
    w->close();
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: zelshots OUTPUT-FOLDER [REGISTRY]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString out = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(out)) {
        std::fprintf(stderr, "zelshots: cannot create %s\n", argv[1]);
        return 1;
    }
    try {
        TempFolder temp;
        fs::create_directories(temp.path / "cache");
        SetCacheDirectory((temp.path / "cache").string());
        const std::string registry = (temp.path / "registry.db").string();
        if (argc == 3) {
            // A copy: New and Set As Default must not change the registry given.
            fs::copy_file(argv[2], registry);
            const std::string wal = std::string(argv[2]) + "-wal";  // changes not yet merged
            if (fs::exists(wal)) fs::copy_file(wal, registry + "-wal");
        }
        auto hive = reg::Hive::open(registry);
        reg::Hive::setCurrent(hive);
        if (argc == 2) prepare(hive);
        mapi::NoMailBackend noMail;  // the shots must not depend on the machine's mail client
        setMapiBackend(&noMail);
        TSessionLocator own;
        own.setInternalName("zelSetupDesk");
        own.setProductVersion("3.1.0.1");
        own.setFileDescription("ZEL Session Manager");
        SetOwnVersionInfo(own);
        ImageLibrary::instance().load(QCoreApplication::applicationDirPath() + QStringLiteral("/") +
                                      QLatin1String(ImageLibrary::kFileName));
        const TSessionLocator locator = TSessionLocator::fromArguments({"QMV", "3.1.0"});
        const int status =
            argc == 2 ? shootPrepared(out, locator) : shootAfterNewAndDefault(out, locator);
        reg::Hive::setCurrent(nullptr);
        setMapiBackend(nullptr);
        SetCacheDirectory("");
        return status;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zelshots: %s\n", e.what());
        return 1;
    }
}
