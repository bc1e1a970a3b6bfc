/*
 * Checks how a path, a share and a server are read out of two kinds of text. Lines of a mount
 * table go through MountedVolume::Parse first, and its volumes then go to
 * NetworkPlace::FromMounts; a gvfs folder name goes straight to FromGvfsName, which may give
 * nothing. Two tests take their cases from data rows, and the last one passes a mixed table to see
 * what is left out. Each test builds its own input, so they can run in any order.
 */
#include "NetworkPlace.h"

#include "DiskFiles.h"
#include "TemporaryFolder.h"

#include <QTest>

// The network folders that the tree shows under «Компьютер», from a mount table as the kernel
// writes it and from the names of gvfs's FUSE bridge.
class TestNetworkPlace : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs a slot with its _data slot by name and runs it once for each row, so the two
    // must be renamed together.
    void fromTheMountTable_data();
    void fromTheMountTable();
    void fromGvfsNames_data();
    void fromGvfsNames();
    void onlyNetworkMounts();
};

void TestNetworkPlace::fromTheMountTable_data()
{
    // A bare literal enters a row as a QString, so literals for the QByteArray columns are
    // wrapped; a cell's type must match its column's.
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QString>("share");
    QTest::addColumn<QString>("server");
    // The fields before the mount point: mount id, parent id, device and root. After the lone dash
    // come the file system type, the source and its options.
    const QByteArray head = "40 22 0:60 / ";
    QTest::newRow("cifs") << head + "/mnt/photos rw - cifs //nas.local/photos rw" << QByteArray("/mnt/photos")
                          << "photos"
                          << "nas.local";
    // For SMB the whole path below the server is kept, without its last slash; the other types
    // below show only the last folder, as /export/home gives "home".
    QTest::newRow("cifs, a folder of a share")
        << head + "/mnt/p rw - cifs //nas/photos/2024/ rw" << QByteArray("/mnt/p") << "photos/2024"
        << "nas";
    QTest::newRow("smb3, a whole server")
        << head + "/mnt/nas rw - smb3 //nas rw" << QByteArray("/mnt/nas") << QString() << "nas";
    QTest::newRow("nfs4") << head + "/mnt/share rw - nfs4 server:/export/home rw" << QByteArray("/mnt/share")
                          << "home"
                          << "server";
    QTest::newRow("nfs, the root") << head + "/mnt/all rw - nfs 10.0.0.2:/ rw" << QByteArray("/mnt/all")
                                   << QString() << "10.0.0.2";
    QTest::newRow("sshfs, a user's folder")
        << head + "/home/u/srv rw,nosuid - fuse.sshfs u@host.example:/srv/photos/ rw,user_id=1000"
        << QByteArray("/home/u/srv") << "photos"
        << "host.example";
    // Nothing follows the colon here, so the share is empty, while the user before the @ is
    // dropped from the server.
    QTest::newRow("sshfs, the user's home")
        << head + "/home/u/h rw - fuse.sshfs u@host: rw" << QByteArray("/home/u/h") << QString() << "host";
    // The brackets mark where the address ends: the colons inside ::1 must not be taken for the
    // one before the path.
    QTest::newRow("sshfs, an IPv6 address")
        << head + "/m rw - fuse.sshfs [::1]:/data rw" << QByteArray("/m") << "data"
        << "::1";
    QTest::newRow("davfs") << head + "/mnt/dav rw - davfs https://cloud.example/remote.php/webdav/ rw"
                           << QByteArray("/mnt/dav") << "webdav"
                           << "cloud.example";
    // The doubled backslashes leave octal escapes in the line itself. \040 is a space, which
    // written plainly would end the field, and \320\244 are the two UTF-8 bytes of "Ф".
    QTest::newRow("a Cyrillic share, a space in the mount point")
        << head +
               "/mnt/\\320\\244\\320\\276\\321\\202\\320\\276\\040\\320\\275\\320\\260\\321\\201 rw - cifs "
               "//nas/\\320\\244\\320\\276\\321\\202\\320\\276 rw"
        << QByteArray("/mnt/Фото нас") << "Фото"
        << "nas";
}

void TestNetworkPlace::fromTheMountTable()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, path);
    QFETCH(QString, share);
    QFETCH(QString, server);
    const QList<NetworkPlace> places = NetworkPlace::FromMounts(MountedVolume::Parse(line + '\n'));
    // A failed QCOMPARE returns from the test, so places[0] is not read from an empty list.
    QCOMPARE(places.size(), 1);
    QCOMPARE(places[0].path, path);
    QCOMPARE(places[0].share, share);
    QCOMPARE(places[0].server, server);
}

void TestNetworkPlace::fromGvfsNames_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("isPlace");
    QTest::addColumn<QString>("share");
    QTest::addColumn<QString>("server");
    QTest::newRow("an SMB share") << QByteArray("smb-share:server=nas.local,share=photos") << true << "photos"
                                  << "nas.local";
    // The values are found by key and not by position: here the port stands before the server, and
    // it is not part of the server shown.
    QTest::newRow("an SMB share on a port, by its address")
        << QByteArray("smb-share:port=1445,server=127.0.0.1,share=share") << true << "share"
        << "127.0.0.1";
    QTest::newRow("an escaped share name")
        << QByteArray("smb-share:server=nas,share=my%20photos") << true << "my photos"
        << "nas";
    QTest::newRow("an SMB share with a domain and a user")
        << QByteArray("smb-share:domain=WORK,server=fs,share=docs,user=anna") << true << "docs"
        << "fs";
    QTest::newRow("SFTP, a whole server")
        << QByteArray("sftp:host=server.example,user=anna") << true << QString() << "server.example";
    // The prefix is unescaped before it is cut: %2Fremote%2Fwebdav becomes /remote/webdav, and its
    // last folder is the share.
    QTest::newRow("WebDAV with a prefix")
        << QByteArray("dav:host=cloud,ssl=true,prefix=%2Fremote%2Fwebdav") << true << "webdav"
        << "cloud";
    QTest::newRow("NFS") << QByteArray("nfs:host=filer,prefix=%2Fexport%2Fhome") << true << "home"
                         << "filer";
    // This name and the phone's have a host too, so the part before the colon has to decide.
    QTest::newRow("an archive is no server")
        << QByteArray("archive:host=file%253A%252F%252F%252Fa.zip") << false << QString() << QString();
    QTest::newRow("a phone is no server")
        << QByteArray("mtp:host=Phone_123") << false << QString() << QString();
    QTest::newRow("not a mount's name") << QByteArray("README") << false << QString() << QString();
}

void TestNetworkPlace::fromGvfsNames()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, isPlace);
    QFETCH(QString, share);
    QFETCH(QString, server);
    const std::optional<NetworkPlace> place = NetworkPlace::FromGvfsName("/run/user/1000/gvfs", name);
    QCOMPARE(place.has_value(), isPlace);
    if (!place)
        return;
    // The path keeps the name's escapes, as it must match the folder on disk: my%20photos stays so
    // in the path while the share reads "my photos".
    QCOMPARE(place->path, "/run/user/1000/gvfs/" + name);
    QCOMPARE(place->share, share);
    QCOMPARE(place->server, server);
}

// The disks, the system's own mounts, phones and gvfs's bridge itself are not network folders.
void TestNetworkPlace::onlyNetworkMounts()
{
    // Being a FUSE mount is not enough: of the four fuse types here only fuse.sshfs counts.
    const QByteArray table = "22 1 254:1 / / rw - ext4 /dev/vda1 rw\n"
                             "23 22 8:17 / /media/u/STICK rw - vfat /dev/sdb1 rw\n"
                             "24 22 0:50 / /home/u/phone rw - fuse.jmtpfs jmtpfs rw\n"
                             "25 22 0:51 / /run/user/1000/gvfs rw - fuse.gvfsd-fuse gvfsd-fuse rw\n"
                             "26 22 0:52 / /mnt/a rw - cifs //a/x rw\n"
                             "27 22 0:53 / /mnt/kvilton rw - fuse.kvilton_testfs kvilton_testfs rw\n"
                             "28 22 0:54 / /mnt/b rw - fuse.sshfs b:/y rw\n";
    const QList<MountedVolume> volumes = MountedVolume::Parse(table);
    QByteArrayList paths;
    for (const NetworkPlace& place : NetworkPlace::FromMounts(volumes))
        paths << place.path;
    // The extra parentheses keep the macro from splitting the list at its comma. The order of the
    // table is checked as well.
    QCOMPARE(paths, (QByteArrayList{"/mnt/a", "/mnt/b"}));
    // The indices count the table's lines from 0, so a line added above them shifts both: 3 is the
    // bridge, 2 the phone.
    QVERIFY(NetworkPlace::IsGvfsBridge(volumes[3]));
    QVERIFY(!NetworkPlace::IsGvfsBridge(volumes[2]));
}

QTEST_GUILESS_MAIN(TestNetworkPlace)

#include "test_networkplace.moc"
