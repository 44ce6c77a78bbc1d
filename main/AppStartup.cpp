// Start-up follows a fixed order (modules, path engine, locator, level, window) because each step
// relies on the one before: the settings object needs the own version's upgrade, the windows need
// the image library, and the cache directory must be known before any window stores its place.
#include "main/AppStartup.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <cstdio>
#include <filesystem>

#include "app/AppPaths.h"
#include "app/HistorySettings.h"
#include "app/UpgradeSessions.h"
#include "app/VersionInfo.h"
#include "forms/SessionPropertiesHook.h"
#include "explorer/TfrmZelExplorer.h"
#include "forms/StandardErrorReport.h"
#include "forms/TLockWaitIndicator.h"
#include "main/FontConfigurationWarmUp.h"
#include "platform/UiServices.h"
#include "platform/display/DisplayProbe.h"
#include "platform/qt/ImageLibrary.h"
#include "platform/mapi/qt/TfrmMapiRecipient.h"
#include "platform/qt/DesktopHelpViewer.h"
#include "platform/qt/QtUiServices.h"
#include "platform/qt/TimeZoneList.h"
#include "platform/registry/Registry.h"
#include "platform/temp/PrivateTempFolder.h"
#include "properties/qt/TfrmConfigure.h"
#include "app/ProgramSettings.h"

namespace zel {

namespace {

constexpr char kTitle[] = "ZEL Session Manager";

std::string programName() {
    std::string name = std::filesystem::path(ProgramFile()).filename().string();
    return name.empty() ? std::string("zelConfig") : name;
}

std::string helpText() {
    const std::string p = programName();
    return "Usage: " + p + " [product [version [session]]]\n" +  //
           "  or:  " + p + " /cache <folder>\n" +                //
           "  or:  " + p + " --help | --version\n\n" +
           "ZEL Session Manager: the connection sessions of the client applications.\n\n"
           "  product          a client product, for example qmv: opens its versions\n"
           "  version          its version, for example 3.1.0: opens its sessions\n"
           "  session          a session name: opens that session's Properties dialog\n"
           "  /cache <folder>  keeps window settings in <folder>/zel instead of the local\n"
           "                   application data folder\n"
           "  --help, -h       shows this text and exits\n"
           "  --version        shows the program's version and exits\n\n"
           "Without arguments the sessions of the client installed beside the program are shown,\n"
           "or all client products when there is none.\n";
}

std::string versionText() {
    TSessionLocator own;
    if (!ReadVersionInfo(ProgramFile(), own) || own.productVersion().empty())
        return programName() + " (ZEL Session Manager): no version information\n";
    const std::string description =
        own.fileDescription().empty() ? std::string(kTitle) : own.fileDescription();
    return programName() + " (" + description + ") " + own.productVersion() + "\n";
}

// Where no session bus can be found without starting one (no DBUS_SESSION_BUS_ADDRESS and no
// $XDG_RUNTIME_DIR/bus: a bare X server, a remote X display), the bus library runs
// dbus-launch --autolaunch when Qt first asks for the bus (the accessibility bridge and the
// desktop's global menu ask while the first window is built), and the window waits for it.
// Meanwhile the bus is named as one that does not exist ("disabled:", refused at once by the
// library): Qt keeps that answer for the run, and the environment is put back once the first
// window shows.
class NoSessionBusLaunch {
  public:
    NoSessionBusLaunch() {
        if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return;
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (!runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"))) return;
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
        set_ = true;
    }
    ~NoSessionBusLaunch() { restore(); }
    NoSessionBusLaunch(const NoSessionBusLaunch&) = delete;
    NoSessionBusLaunch& operator=(const NoSessionBusLaunch&) = delete;
    void restore() {
        if (set_) qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        set_ = false;
    }

  private:
    bool set_ = false;
};

void showStartupError(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    uiServices().messageBox(kTitle, text, MsgIcon::error, MsgButtons::ok);
}

}  // namespace

std::optional<std::string> InfoArgumentsText(const std::vector<std::string>& args) {
    if (args.empty()) return std::nullopt;
    if (args[0] == "--help" || args[0] == "-h") return helpText();
    if (args[0] == "--version") return versionText();
    return std::nullopt;
}

bool InitialiseModules(const QString& programFolder) {
    // The zone list reads every zone file of the system: it is built when the first Properties
    // dialog shows it, not before the first window.
    InstallSystemTimeZoneProvider();
    SetUpgradeSessionsHook(&UpgradeSessions);
    CreateProgramSettings(reg::Hive::current());
    ApplyHistorySettings(reg::Hive::current());
    const QString library = QString::fromStdString(
        FindOwnFile(programFolder.toStdString(), OwnFileKind::data, ImageLibrary::kFileName));
    if (!ImageLibrary::instance().load(library)) {
        showStartupError("Cannot load the image library " + library.toStdString() + ":\r\n" +
                         ImageLibrary::instance().errorText().toStdString());
        FinaliseModules();
        return false;
    }
    SetOpenSessionProperties(&OpenPropertiesDialog);
    return true;
}

void FinaliseModules() {
    SetOpenSessionProperties(nullptr);
    ReleaseProgramSettings();
}

TAppPathEngine::Inputs AppPathInputs(const std::vector<std::string>& arguments) {
    TAppPathEngine::Inputs in;
    in.arguments = arguments;
    in.localAppData =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdString();
    in.programFile = ProgramFile();
    in.versionText = FileVersionText(ProgramFile());
    return in;
}

std::unique_ptr<QWidget> openMainWindow(const TSessionLocator& locator, RootNodeClass level) {
    // With a root node class the explorer opens at that level; without one the locator names a
    // session and its Properties dialog is the main window: closing it ends the program.
    if (auto explorer = openExplorer(locator, level)) return explorer;
    auto dialog = std::make_unique<TfrmConfigure>();
    if (!dialog->openSession(locator)) return nullptr;
    QObject::connect(dialog.get(), &QDialog::finished, QCoreApplication::instance(),
                     &QCoreApplication::quit, Qt::QueuedConnection);
    return dialog;
}

int RunZelConfig(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    if (auto info = InfoArgumentsText(args)) {
        std::fputs(info->c_str(), stdout);
        return 0;
    }
    const std::string qpa = qEnvironmentVariable("QT_QPA_PLATFORM").toStdString();
    const std::string display = qEnvironmentVariable("DISPLAY").toStdString();
    const std::string wayland = qEnvironmentVariable("WAYLAND_DISPLAY").toStdString();
    const bool noDisplay = qpa.empty() && display.empty() && wayland.empty();
    // A DISPLAY that does not answer gets the same message: the toolkit would abort on it.
    if (noDisplay || (display::needsXDisplayCheck(qpa, display, wayland) &&
                      !display::xDisplayAnswers(display))) {
        std::fprintf(
            stderr, "zelConfig needs a graphical display: set DISPLAY or run it under xvfb-run.\n");
        return 1;
    }
    FontConfigurationWarmUp fonts;
    NoSessionBusLaunch noBusLaunch;
    QApplication app(argc, argv);
    QtUiServices services;
    UiServicesScope installServices(&services);
    DesktopHelpViewer helpViewer;
    struct HelpScope {
        help::IHelpViewer* previous;
        ~HelpScope() { help::setHelpViewer(previous); }
    } helpScope{help::setHelpViewer(&helpViewer)};
    RecipientWindowScope recipientWindow;  // the address book of the E-mail tab
    // Every window shows when a registry change waits for another program's lock.
    TLockWaitIndicator lockWait;
    // Files a window that was killed had handed out (a session dragged as a file) go once the
    // event loop runs: the scan of the temporary folder does not hold up the first window.
    QMetaObject::invokeMethod(&app, &platform::removeOrphanedProgramTempFolders,
                              Qt::QueuedConnection);
    QApplication::setApplicationName(QString::fromLatin1(kTitle));

    try {
        const QString folder = QString::fromStdString(ProgramDirectory());
        if (!InitialiseModules(folder.isEmpty() ? QApplication::applicationDirPath() : folder))
            return 1;
        struct Finalise {
            ~Finalise() { FinaliseModules(); }
        } finalise;

        TAppPathEngine paths(AppPathInputs(args));
        if (paths.terminating()) return 1;

        TSessionLocator current = ResolveStartLocator(args);
        const RootNodeClass level = ChooseRootNodeClass(current);
        fonts.finish();
        auto window = openMainWindow(current, level);
        if (!window) return 0;
        window->show();
        noBusLaunch.restore();  // the programs this one starts see the environment as it was
        return QApplication::exec();
    } catch (const std::exception& e) {
        ShowStandardErrorReport(e);
        return 1;
    }
}

}  // namespace zel
