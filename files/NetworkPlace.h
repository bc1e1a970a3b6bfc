#pragma once

#include "MountedVolume.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

// A network folder mounted on this machine, where the folder tree leads to it: a server's share
// in the mount table (cifs, nfs, sshfs, ...), or a mount of gvfs's FUSE bridge, where a desktop's
// file manager mounts the shares a user opens (XDG_RUNTIME_DIR/gvfs/smb-share:server=…,share=…).
// Nothing here asks a server anything: the mount table is the kernel's, and a bridge's folder is
// listed by gvfs from the mounts it keeps.
struct NetworkPlace
{
    QByteArray path;
    QString share;  // "photos", "export"; empty where the server's whole tree is mounted
    QString server; // "nas.local", "127.0.0.1"

    // The network mounts among `volumes`, in their order.
    static QList<NetworkPlace> FromMounts(const QList<MountedVolume>& volumes);
    // The place of a folder of gvfs's bridge `bridge` named `name`; none for a mount that is not of a
    // server (an archive, a phone, the trash).
    static std::optional<NetworkPlace> FromGvfsName(const QByteArray& bridge, QByteArrayView name);
    // Whether `volume` is gvfs's FUSE bridge.
    static bool IsGvfsBridge(const MountedVolume& volume);
    // The network mounts among `volumes` (the mount table as MountedVolume::Read gives it), then the
    // servers' mounts in each of gvfs's bridges among them.
    static QList<NetworkPlace> Read(const QList<MountedVolume>& volumes);
};
