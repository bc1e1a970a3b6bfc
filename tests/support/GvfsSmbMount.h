#pragma once

#include "TemporaryFolder.h"

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <sys/types.h>

// An SMB share mounted as GNOME's file manager mounts one, for the life of the object: Samba's smbd
// on a free port of 127.0.0.1 with a configuration of the run's own, serving one share, a folder of
// the run, to one user made for it in the run's own password database, with a password made for
// the run; a D-Bus session bus of the run's own, where gvfs's daemons start as a desktop starts
// them; `gio mount smb://127.0.0.1:PORT/share`; and the share then used through gvfs's FUSE bridge
// in the runtime folder the run gives the session (XDG_RUNTIME_DIR/gvfs/smb-share:...). smbd must
// run as root (it takes on the share's user for each request); the share's user is `nobody` under
// another name, so that what the share's files may do is what nobody may. Where root, smbd, gio,
// gvfs's daemons, /dev/fuse or fusermount3 are missing, skipReason() says which, for the test to
// skip. The destructor lets the server go on, unmounts, ends every process of the session (found
// by a mark in their environment) and the server, and removes the folders, however the test
// ended.
class GvfsSmbMount
{
public:
    // What it needs from the machine; a test of the fixture itself names others that are missing.
    struct Needs
    {
        QString device; // empty: /dev/fuse
        QString server; // empty: the system's smbd
    };

    explicit GvfsSmbMount(const Needs& needs = {});
    ~GvfsSmbMount();
    GvfsSmbMount(const GvfsSmbMount&) = delete;
    GvfsSmbMount& operator=(const GvfsSmbMount&) = delete;

    bool isMounted() const { return mounted_; }
    QString skipReason() const { return skipReason_; }
    QByteArray path() const { return path_; } // the share as gvfs's FUSE bridge shows it
    QByteArray exported() const;              // the share's folder on the server's side
    QString name() const { return QStringLiteral("SMB (gvfs)"); }
    QByteArray bridge() const; // gvfs's FUSE bridge, which holds every mount of the session

    // The server's session with gvfs stops answering (SIGSTOP), as a server whose network went
    // away; and goes on again.
    bool stopAnswering();
    void answerAgain();

    // The server's process while it runs, 0 otherwise; and the folder of the run, which goes with
    // the object.
    qint64 serverProcessId() const { return server_.processId(); }
    QByteArray runFolder() const { return work_.bytes(); }

private:
    bool startServer(const QString& smbd);
    bool startSession();
    bool mount();
    void unmount();
    QList<pid_t> sessionProcesses() const;

    TemporaryFolder work_;
    QProcess server_;
    QProcess bus_;
    QProcessEnvironment session_;
    QList<pid_t> serverHelpers_; // smbd's own children before the share was mounted
    QByteArray password_;        // the share's user's, made for the run
    quint16 port_ = 0;
    QByteArray path_;
    bool stopped_ = false;
    bool mounted_ = false;
    QString skipReason_;
};
