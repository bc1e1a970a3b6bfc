#pragma once

#include <QByteArray>
#include <QObject>

#include <chrono>
#include <functional>

class QFileSystemWatcher;
class QTimer;

// Watches the folder a window shows, so that what another program does there shows soon: the
// kernel tells of each change (inotify, through Qt's watcher), and a burst of changes is answered
// once, kSettle after its first, well within half a second. One folder at a time; the answer is
// given on the thread the watch was made on.
class FolderWatch : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kSettle{150};

    explicit FolderWatch(QObject* parent = nullptr);

    // From now on calls `changed` after the entries of `folder` change; another folder replaces
    // the one watched, and an empty one ends the watch.
    void watch(const QByteArray& folder, std::function<void()> changed);
    void stop() { watch({}, {}); }
    const QByteArray& folder() const { return folder_; }

private:
    QFileSystemWatcher* watcher_;
    QTimer* settle_;
    QByteArray folder_;
    std::function<void()> changed_;
};
