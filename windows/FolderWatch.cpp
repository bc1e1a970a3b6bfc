#include "FolderWatch.h"

#include <QFile>
#include <QFileSystemWatcher>
#include <QTimer>

FolderWatch::FolderWatch(QObject* parent)
    : QObject(parent), watcher_(new QFileSystemWatcher(this)), settle_(new QTimer(this))
{
    settle_->setSingleShot(true);
    settle_->setInterval(kSettle);
    // Not restarted by later changes: a folder that keeps changing is still shown every kSettle.
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
        if (!settle_->isActive())
            settle_->start();
    });
    connect(settle_, &QTimer::timeout, this, [this] {
        // The folder itself renamed or removed ends its watch: watched again, where it is there.
        const QString path = QFile::decodeName(folder_);
        if (!folder_.isEmpty() && !watcher_->directories().contains(path))
            watcher_->addPath(path);
        if (changed_)
            changed_();
    });
}

void FolderWatch::watch(const QByteArray& folder, std::function<void()> changed)
{
    changed_ = std::move(changed);
    if (folder == folder_)
        return;
    settle_->stop();
    if (!watcher_->directories().isEmpty())
        watcher_->removePaths(watcher_->directories());
    folder_ = folder;
    // A folder that cannot be watched (out of inotify watches) is only not watched.
    if (!folder_.isEmpty())
        watcher_->addPath(QFile::decodeName(folder_));
}

#include "moc_FolderWatch.cpp"
