// The timer alone would do; the file watcher only shortens the wait where inotify reports the
// other program's commit. A commit of another program writes the write-ahead log (which SQLite
// may create and remove), so its folder is watched too, to pick the log up when it appears.
#include "explorer/TOutsideChangeWatch.h"

#include <QApplication>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>
#include <QWidget>

#include "platform/registry/Registry.h"
#include "store/TStoreChangeCheck.h"

namespace zel {

TOutsideChangeWatch::TOutsideChangeWatch(QObject* parent)
    : QObject(parent), timer_(new QTimer(this)), watcher_(new QFileSystemWatcher(this)) {
    timer_->setInterval(kIntervalMs);
    connect(timer_, &QTimer::timeout, this, [this] { check(); });
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, [this] { check(); });
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { check(); });
    timer_->start();
}

TOutsideChangeWatch::~TOutsideChangeWatch() = default;

void TOutsideChangeWatch::stop() {
    timer_->stop();
    watcher_->disconnect(this);
    onChanged = nullptr;
}

TStoreChangeCheck* TOutsideChangeWatch::currentCheck() {
    std::shared_ptr<reg::Hive> hive = reg::Hive::current();
    if (!check_ || check_->hive() != hive) {
        check_ = std::make_unique<TStoreChangeCheck>(hive);
        watchFiles(QString::fromStdString(hive->fileName()));
        return nullptr;  // the first look takes the state
    }
    return check_.get();
}

void TOutsideChangeWatch::watchFiles(const QString& file) {
    if (!watcher_->files().isEmpty()) watcher_->removePaths(watcher_->files());
    if (!watcher_->directories().isEmpty()) watcher_->removePaths(watcher_->directories());
    QStringList paths{QFileInfo(file).absolutePath()};
    for (const QString& f : {file, file + QStringLiteral("-wal")})
        if (QFileInfo::exists(f)) paths << f;
    watcher_->addPaths(paths);
}

bool TOutsideChangeWatch::check() {
    if (running_ || !onChanged) return false;
    // The owner itself may be run modally; any other modal window means a command is waiting.
    auto* owner = qobject_cast<QWidget*>(parent());
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && (!owner || modal != owner->window())) return false;
    running_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{running_};
    bool changed = false;
    try {
        TStoreChangeCheck* c = currentCheck();
        changed = c && c->changedSinceLastLook();
        // A log that appeared since the last look is watched from now on.
        if (changed && watcher_->files().size() < 2)
            watchFiles(QString::fromStdString(c->hive()->fileName()));
    } catch (...) {
        changed = false;
    }
    if (changed) onChanged();
    return changed;
}

void TOutsideChangeWatch::markSeen() {
    try {
        if (TStoreChangeCheck* c = currentCheck()) c->markSeen();
    } catch (...) {
    }
}

}  // namespace zel
