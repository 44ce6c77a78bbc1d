// The context file is opened for each load and save and closed at once, so several windows of
// one process (and a second process) can share it; each rewrites only its own section.
#include "forms/TZelCtxForm.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <filesystem>
#include <system_error>

#include "app/AppPaths.h"
#include "platform/ini/IniFile.h"

namespace zel {

TZelCtxForm::TZelCtxForm(QWidget* owner) : QDialog(owner) {
    systemMenu_ = new QMenu(this);
    systemMenu_->setObjectName(QStringLiteral("systemMenu"));
}

TZelCtxForm::~TZelCtxForm() = default;

// An empty handler is allowed and takes the print entry and its shortcut away again.
void TZelCtxForm::setOnFormPrint(TNotifyEvent handler) {
    onFormPrint_ = std::move(handler);
    rebuildSystemMenu();
}

void TZelCtxForm::setOnFormCopy(TNotifyEvent handler) {
    onFormCopy_ = std::move(handler);
    rebuildSystemMenu();
}

// Both setters rebuild the whole menu, so print stays before copy whichever handler is set first.
void TZelCtxForm::rebuildSystemMenu() {
    systemMenu_->clear();
    // The two actions belong to the window, so clear() only takes them off the menu. Deleting them
    // also removes them from the window, which ends their shortcuts; the separator belongs to the
    // menu and goes with clear().
    delete printAction_;
    delete copyAction_;
    printAction_ = copyAction_ = nullptr;
    int n = 0;
    if (onFormPrint_) {
        printAction_ = new QAction(QStringLiteral("&Print Window"), this);
        printAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P));
        printAction_->setData(1);
        connect(printAction_, &QAction::triggered, this, [this] { systemCommand(1); });
        // The action is added to the window as well as to the menu, because the shortcut has to
        // work while the menu is closed.
        addAction(printAction_);
        systemMenu_->addAction(printAction_);
        ++n;
    }
    if (onFormCopy_) {
        copyAction_ = new QAction(QStringLiteral("&Copy Window"), this);
        copyAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Insert));
        copyAction_->setData(2);
        connect(copyAction_, &QAction::triggered, this, [this] { systemCommand(2); });
        addAction(copyAction_);
        systemMenu_->addAction(copyAction_);
        ++n;
    }
    // Without handlers no separator is added either, so the menu stays empty, which is what
    // contextMenuEvent tests.
    if (n > 0) systemMenu_->addSeparator()->setData(3);
}

// The handler is tested along with the identifier, since calling an empty std::function throws. A
// known identifier without a handler therefore returns false, as does the separator's 3.
bool TZelCtxForm::systemCommand(int id) {
    if (id == 1 && onFormPrint_) {
        onFormPrint_(*this);
        return true;
    }
    if (id == 2 && onFormCopy_) {
        onFormCopy_(*this);
        return true;
    }
    return false;
}

void TZelCtxForm::contextMenuEvent(QContextMenuEvent* event) {
    if (systemMenu_->isEmpty()) {
        QDialog::contextMenuEvent(event);
        return;
    }
    systemMenu_->popup(event->globalPos());
    event->accept();
}

std::string TZelCtxForm::ctxFolder() const {
    const std::string& cache = CacheDirectory();
    if (cache.empty()) return {};
    QString location = ctxLocation.trimmed();
    if (location.isEmpty()) location = QStringLiteral("nskCache");
    // No separator is inserted here: a cache directory "/c/" gives "/c/nskCache", while "/c" would
    // give "/cnskCache".
    return cache + location.toStdString();
}

std::string TZelCtxForm::ctxFile() const {
    std::string folder = ctxFolder();
    return folder.empty() ? std::string() : folder + "/FORM.ctx";
}

std::string TZelCtxForm::ctxSection() const {
    QString label = ctxLabel.trimmed();
    if (label.isEmpty()) label = objectName().trimmed();
    return label.toStdString();
}

bool TZelCtxForm::isResizable() const {
    return minimumSize() != maximumSize();
}

void TZelCtxForm::LoadContext() {
    try {
        std::string file = ctxFile();
        if (file.empty()) return;
        std::error_code ec;
        // Creates one level only, so the cache directory itself must exist. The error code form
        // does not throw for a failure reported by the system, and a folder that is already there
        // is no error.
        std::filesystem::create_directory(ctxFolder(), ec);
        IniFile ini(file);
        std::string section = ctxSection();
        int current = isMaximized() ? 2 : isMinimized() ? 1 : 0;
        // The current state is the default, so a window without a stored entry stays as it is.
        int state = ini.readInteger(section, "WindowState", current);
        // Only the minimized and maximized bits are replaced; other state bits, such as full
        // screen, are kept.
        Qt::WindowStates flags = windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
        if (state == 1) flags |= Qt::WindowMinimized;
        if (state == 2) flags |= Qt::WindowMaximized;
        setWindowState(flags);
        // Any stored number other than 1 or 2, for example 7, counts as normal.
        if (state != 1 && state != 2) {
            int top = ini.readInteger(section, "Top", y());
            int left = ini.readInteger(section, "Left", x());
            int w = width(), h = height();
            if (isResizable()) {
                w = ini.readInteger(section, "Width", w);
                h = ini.readInteger(section, "Height", h);
            }
            // A place stored on a screen that is gone would put the window out of reach.
            const QRect stored(left, top, std::max(w, 1), std::max(h, 1));
            // One shared pixel is enough. With an available area 1920 wide starting at 0, a window
            // stored at left 1900 can be moved there if its height overlaps too, but one at left
            // 2000 keeps its current position.
            bool reachable = false;
            for (QScreen* screen : QGuiApplication::screens())
                if (screen->availableGeometry().intersects(stored)) reachable = true;
            if (reachable || QGuiApplication::screens().isEmpty()) move(left, top);
            // The size is restored even when the position was refused; a zero or negative stored
            // size is ignored.
            if (isResizable() && w > 0 && h > 0) resize(w, h);
        }
        if (OnCtxLoad) OnCtxLoad(*this, ini);
    } catch (...) {
    }
}

void TZelCtxForm::SaveContext() {
    try {
        std::string file = ctxFile();
        if (file.empty()) return;
        std::error_code ec;
        std::filesystem::create_directory(ctxFolder(), ec);
        IniFile ini(file);
        std::string section = ctxSection();
        int state = isMaximized() ? 2 : isMinimized() ? 1 : 0;
        ini.writeInteger(section, "WindowState", state);
        // The geometry of a maximized window describes the screen rather than the place it returns
        // to, so only a normal window writes its position and size.
        if (state == 0) {
            ini.writeInteger(section, "Top", y());
            ini.writeInteger(section, "Left", x());
            if (isResizable()) {
                ini.writeInteger(section, "Width", width());
                ini.writeInteger(section, "Height", height());
            }
        }
        if (OnCtxSave) OnCtxSave(*this, ini);
        // The handler runs before this call so that its values go out in the same save; if it
        // throws, the save is skipped.
        ini.save();
    } catch (...) {
    }
}

}  // namespace zel
