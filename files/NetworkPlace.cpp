/*
 * Turns entries of the mount table, and folder names in a gvfs bridge, into a path with a server
 * and a share to show for it. Read is the whole route: FromMounts picks out the mounts made by the
 * kernel or by FUSE programs, then every bridge that IsGvfsBridge finds is listed and its folder
 * names go through FromGvfsName. Both parsers work on text alone, and Read itself opens just the
 * bridges' folders. No state is kept between calls.
 */
#include "NetworkPlace.h"

#include "FileDescriptor.h"
#include "FolderEntries.h"
#include "NameText.h"

#include <QUrl>

#include <algorithm>
#include <array>
#include <fcntl.h>

namespace {

// The file systems whose source names a server. FUSE ones go by their subtype.
constexpr std::array<QByteArrayView, 9> kNetworkFileSystems{
    "cifs", "smb3", "nfs", "nfs4", "fuse.sshfs", "fuse.rclone", "fuse.s3fs", "davfs", "ceph"};
// gvfs's backends that mount a server.
constexpr std::array<QByteArrayView, 10> kGvfsServers{
    "smb-share", "sftp", "ftp", "ftps", "dav", "davs", "nfs", "afp-volume", "afc", "google-drive"};

// Trailing slashes go first, or "/export/photos/" would give an empty name instead of "photos".
// Without a slash lastIndexOf gives -1, so the text is taken from 0, whole; "/" and an empty path
// give an empty name.
QString LastPart(QByteArrayView path)
{
    QByteArray trimmed = path.toByteArray();
    while (trimmed.endsWith('/'))
        trimmed.chop(1);
    return NameText(trimmed.mid(trimmed.lastIndexOf('/') + 1));
}

} // namespace

QList<NetworkPlace> NetworkPlace::FromMounts(const QList<MountedVolume>& volumes)
{
    QList<NetworkPlace> places;
    for (const MountedVolume& volume : volumes) {
        // A gvfs bridge's file system is not in this list, so it is passed over here and Read can
        // add its mounts without doubling them.
        if (std::find(kNetworkFileSystems.begin(), kNetworkFileSystems.end(), volume.fileSystem) ==
            kNetworkFileSystems.end())
            continue;
        const QByteArray& source = volume.device;
        NetworkPlace place{volume.mountPoint, {}, {}};
        if (source.startsWith("//")) {
            // cifs: //server/share/folder
            const qsizetype slash = source.indexOf('/', 2);
            // For "//nas/photos/2024" the slash is at 5, so three characters from 2 give "nas" and
            // the share keeps its inner folder, "photos/2024". A length of -1 takes all the rest
            // when no share follows.
            place.server = NameText(source.mid(2, slash < 0 ? -1 : slash - 2));
            place.share = slash < 0 ? QString() : NameText(source.mid(slash + 1));
            while (place.share.endsWith(u'/'))
                place.share.chop(1);
        } else if (source.contains("://")) {
            // davfs: https://server/folder
            const QUrl url(QString::fromUtf8(source));
            place.server = url.host();
            place.share = LastPart(url.path().toUtf8());
        } else {
            // nfs and sshfs: server:/folder, user@server:folder, user@server: (the user's home),
            // [::1]:/folder
            QByteArrayView rest = source;
            // An "@" counts as the end of a user's name only before the first colon: in "nas:/a@b"
            // it belongs to the folder and stays.
            if (const qsizetype at = rest.indexOf('@'); at >= 0 && at < rest.indexOf(':'))
                rest = rest.sliced(at + 1);
            const qsizetype close = rest.startsWith('[') ? rest.indexOf(']') : -1;
            // The search starts at the closing bracket so that the colons inside an IPv6 address
            // are passed over: in "[::1]:/folder" the bracket is at 4 and the colon found at 5,
            // which gives the server "::1" and the share "folder".
            const qsizetype colon = rest.indexOf(':', close < 0 ? 0 : close);
            place.server = NameText(close > 0   ? rest.sliced(1, close - 1)
                                    : colon < 0 ? rest
                                                : rest.first(colon));
            place.share = colon < 0 ? QString() : LastPart(rest.sliced(colon + 1));
        }
        // A source that yields no server, such as ":/folder", is shown whole, so that the mount
        // still gets a label rather than being left out.
        if (place.server.isEmpty())
            place.server = NameText(source);
        places.append(place);
    }
    return places;
}

std::optional<NetworkPlace> NetworkPlace::FromGvfsName(const QByteArray& bridge, QByteArrayView name)
{
    // "smb-share:port=1445,server=127.0.0.1,share=photos": the backend, then its keys, each value
    // escaped as in an address.
    const qsizetype colon = name.indexOf(':');
    // Rejects both a name without a colon (-1) and one with nothing before it (0), so first(colon)
    // below has a valid length.
    if (colon <= 0 ||
        std::find(kGvfsServers.begin(), kGvfsServers.end(), name.first(colon)) == kGvfsServers.end())
        return std::nullopt;
    NetworkPlace place{bridge + '/' + name.toByteArray(), {}, {}};
    QString prefix;
    for (const QByteArray& pair : name.sliced(colon + 1).toByteArray().split(',')) {
        const qsizetype equals = pair.indexOf('=');
        if (equals <= 0)
            continue;
        const QByteArray key = pair.left(equals);
        // Decoded only after the splits at commas and at the first equals sign, so an escaped
        // comma ("%2C") in a value does not cut it in two.
        const QString value = NameText(QByteArray::fromPercentEncoding(pair.mid(equals + 1)));
        if (key == "server" || key == "host")
            place.server = value;
        else if (key == "share" || key == "volume")
            place.share = value;
        else if (key == "prefix")
            prefix = value;
    }
    // The keys may come in any order, so the prefix is held back until all are read and stands in
    // only where no share was named: "/remote/photos" gives "photos".
    if (place.share.isEmpty() && !prefix.isEmpty())
        place.share = LastPart(prefix.toUtf8());
    if (place.server.isEmpty())
        return std::nullopt;
    return place;
}

bool NetworkPlace::IsGvfsBridge(const MountedVolume& volume)
{
    return volume.fileSystem == "fuse.gvfsd-fuse";
}

QList<NetworkPlace> NetworkPlace::Read(const QList<MountedVolume>& volumes)
{
    QList<NetworkPlace> places = FromMounts(volumes);
    for (const MountedVolume& volume : volumes) {
        if (!IsGvfsBridge(volume))
            continue;
        // Another user's bridge refuses at once: FUSE lets no one else in.
        const FileDescriptor bridge(
            ::open(volume.mountPoint.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!bridge.isOpen())
            continue;
        // Reads through the descriptor that `bridge` holds; being declared later, the entries are
        // destroyed before it.
        FolderEntries entries(bridge.get());
        while (entries.next()) {
            if (const std::optional<NetworkPlace> place = FromGvfsName(volume.mountPoint, entries.name()))
                places.append(*place);
        }
    }
    return places;
}
