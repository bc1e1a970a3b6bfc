#pragma once

#include "TemporaryFolder.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// A folder of an OpenSSH server mounted with sshfs for the life of the object, as a user mounts a
// server's folder. The server is the system's sshd on a free port of 127.0.0.1, with a
// configuration, a host key and a user key made for the run in a temporary folder: it reads no
// system configuration of its own, takes only that key, serves only SFTP. Run as root, the
// server runs as `nobody` and logs in only `nobody`: a server that lets root in with a key is never
// started, even on the loopback address. (sshd takes `nobody`, whose account is locked, only
// through PAM: the system's PAM stack, acting as `nobody`, can change nothing.) Without root it
// runs as the user and logs the user in. Where sshd, sshfs, /dev/fuse or fusermount3 are missing,
// skipReason() says which, for the test to skip. The destructor lets the server go on, unmounts
// (lazily where the mount is still in use), ends sshfs and the server, and removes the folders,
// however the test ended.
class SshfsMount
{
public:
    // What it needs from the machine; a test of the fixture itself names others that are missing.
    struct Needs
    {
        QString device; // empty: /dev/fuse
        QString server; // empty: the system's sshd
    };

    // `options` go to sshfs as "-o" options ("disable_hardlink", "workaround=rename"); the server
    // refuses the SFTP requests named in `refused` ("hardlink", "posix-rename"), as a server whose
    // administrator turned them off does.
    explicit SshfsMount(const QStringList& options = {}, const Needs& needs = {},
                        const QStringList& refused = {});
    ~SshfsMount();
    SshfsMount(const SshfsMount&) = delete;
    SshfsMount& operator=(const SshfsMount&) = delete;

    bool isMounted() const { return mounted_; }
    QString skipReason() const { return skipReason_; }
    QByteArray path() const;     // the mount point: the server's folder as sshfs shows it
    QByteArray exported() const; // that folder on the server's side, read directly
    QString name() const { return QStringLiteral("sshfs"); }

    // The server's sessions stop answering (SIGSTOP), as a server whose network went away; and go
    // on again.
    bool stopAnswering();
    void answerAgain();

    // The server's process while it runs, 0 otherwise; and the folder of the run, which goes with
    // the object.
    qint64 serverProcessId() const { return server_.processId(); }
    QByteArray runFolder() const { return work_.bytes(); }

private:
    bool start(const QString& sshd, const QStringList& refused);
    bool mount(const QStringList& options);
    void unmount();

    TemporaryFolder work_;
    QProcess server_;
    QProcess sshfs_;
    quint16 port_ = 0;
    bool stopped_ = false;
    bool mounted_ = false;
    QString skipReason_;
};
