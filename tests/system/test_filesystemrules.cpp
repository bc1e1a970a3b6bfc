/*
 * Pins down what each file system type allows in a name: how length is counted, the limit, case
 * sensitivity, and which characters are refused. One table checks these properties one by one, and
 * a second passes whole names to refusal(), which answers with 0 or an errno value. Both look the
 * rules up by type name alone, so none of those file systems has to be mounted. Only the last test
 * asks about a real folder, through a descriptor.
 */
#include "FileSystemRules.h"

#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <optional>

// Both types appear as data columns, and QTest needs them known to the meta-type system before the
// columns are added.
Q_DECLARE_METATYPE(FileSystemRules::Unit)
Q_DECLARE_METATYPE(std::optional<bool>)

namespace {

using Unit = FileSystemRules::Unit;

// The count is of repeats and not of bytes: "ж" repeated 127 times gives 127 UTF-16 units but 254
// bytes of UTF-8.
QByteArray Repeated(const QString& text, int times)
{
    return text.repeated(times).toUtf8();
}

} // namespace

class TestFileSystemRules : public QObject
{
    Q_OBJECT

private slots:
    void types_data();
    void types();
    void refusals_data();
    void refusals();
    void temporaryFolder();
};

void TestFileSystemRules::types_data()
{
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<Unit>("unit");
    QTest::addColumn<int>("limit");
    QTest::addColumn<std::optional<bool>>("caseSensitive");
    QTest::addColumn<bool>("flag");
    QTest::addColumn<bool>("links");
    QTest::addColumn<QString>("refused"); // of " * : < > ? \ | é and a tab

    // Kept in the order in which types() probes the characters, because the refused ones are
    // gathered into a string and compared as a whole. A character added here has to go at the same
    // place in that probe string.
    const QString windows = QStringLiteral("\"*:<>?\\|\t");
    // The empty optional is a third answer, distinct from false. It is expected for "fuseblk",
    // which does not tell which driver serves the disk.
    const std::optional<bool> yes = true, no = false, unknown;
    QTest::newRow("ext4") << QByteArray("ext4") << Unit::Bytes << 255 << yes << true << true << QString();
    QTest::newRow("btrfs") << QByteArray("btrfs") << Unit::Bytes << 255 << yes << true << true << QString();
    QTest::newRow("xfs") << QByteArray("xfs") << Unit::Bytes << 255 << yes << true << true << QString();
    QTest::newRow("tmpfs") << QByteArray("tmpfs") << Unit::Bytes << 255 << yes << true << true << QString();
    QTest::newRow("sshfs") << QByteArray("sshfs") << Unit::Bytes << 255 << yes << false << true << QString();
    QTest::newRow("an SMB share through gvfs")
        << QByteArray("gvfs-smb") << Unit::Bytes << 255 << no << true << false << windows;
    QTest::newRow("vfat, the kernel's")
        << QByteArray("vfat") << Unit::Utf16 << 255 << no << true << false << windows;
    QTest::newRow("exfat, the kernel's")
        << QByteArray("exfat") << Unit::Utf16 << 255 << no << true << false << windows;
    QTest::newRow("ntfs3, the kernel's")
        << QByteArray("ntfs3") << Unit::Utf16 << 255 << yes << true << true << windows;
    QTest::newRow("ntfs-3g") << QByteArray("ntfs-3g") << Unit::Utf16 << 255 << yes << false << true
                             << windows;
    QTest::newRow("exfat-fuse") << QByteArray("exfat-fuse") << Unit::Utf16 << 255 << no << false << false
                                << windows;
    QTest::newRow("fusefat") << QByteArray("fusefat") << Unit::Utf16 << 255 << no << false << false
                             << windows + QStringLiteral("é");
    QTest::newRow("a FUSE disk not told apart")
        << QByteArray("fuseblk") << Unit::Utf16 << 255 << unknown << false << false << windows;
    QTest::newRow("an unknown file system")
        << QByteArray("0x1234") << Unit::Bytes << 255 << yes << true << true << QString();
}

void TestFileSystemRules::types()
{
    QFETCH(QByteArray, type);
    QFETCH(Unit, unit);
    QFETCH(int, limit);
    QFETCH(std::optional<bool>, caseSensitive);
    QFETCH(bool, flag);
    QFETCH(bool, links);
    QFETCH(QString, refused);

    const FileSystemRules rules = FileSystemRules::ForType(type);

    QCOMPARE(rules.type(), type);
    QCOMPARE(rules.unit(), unit);
    QCOMPARE(rules.limit(), limit);
    QCOMPARE(rules.caseSensitive(), caseSensitive);
    QCOMPARE(rules.takesNoReplaceFlag(), flag);
    QCOMPARE(rules.takesHardLinks(), links);
    // Collecting the refused characters, instead of checking them singly, makes a failure show the
    // whole set beside the expected one. "é" is probed last, which is why the fusefat row can
    // simply append it to the common set.
    QString found;
    for (const QChar c : QStringLiteral("\"*:<>?\\|\té")) {
        if (rules.refusesCharacter(c.unicode()))
            found += c;
    }
    QCOMPARE(found, refused);
    // Letters, digits and what Windows takes in names are taken everywhere but where noted.
    for (const QChar c : QStringLiteral("aZ09 ._-+=,;'[]{}()!@#$%^&~`")) {
        QVERIFY2(!rules.refusesCharacter(c.unicode()), qPrintable(QString(c)));
    }
}

void TestFileSystemRules::refusals_data()
{
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("error");

    const QByteArray cyrillic127 = Repeated(QStringLiteral("ж"), 127) + ".txt"; // 131 units, 258 bytes
    const QByteArray cyrillic251 = Repeated(QStringLiteral("ж"), 251) + ".txt"; // 255 units
    const QByteArray cyrillic252 = Repeated(QStringLiteral("ж"), 252) + ".txt"; // 256 units
    // A letter beyond the basic plane is two UTF-16 units.
    const QByteArray astral128 = Repeated(QString::fromUcs4(U"\U0001F600"), 128); // 256 units, 512 bytes
    // In plain ASCII one letter is one byte and one UTF-16 unit, so these two names sit on either
    // side of the limit of 255 whichever way it is counted.
    const QByteArray bytes255(255, 'a');
    const QByteArray bytes256(256, 'a');
    // The bytes 0xFF and 0xFE occur in no valid UTF-8, so this name has no proper count of UTF-16
    // units. Its 2 + 254 = 256 bytes must still come out as too long on the types that count
    // units.
    const QByteArray notUtf8 = QByteArray("\xff\xfe", 2) + QByteArray(254, 'a'); // 256 bytes
    // A decoder may swallow a leading U+FEFF as a byte order mark. What remains would be plain
    // "1.txt", so the fusefat row below, which expects a refusal, shows that the mark is still
    // seen.
    const QByteArray bom = QStringLiteral("\uFEFF1.txt").toUtf8();

    // These types count bytes and refuse none of the characters tried. The Cyrillic name of 258
    // bytes is therefore too long here, although its 131 units fit on the types of the next loop.
    for (const QByteArray& type : {QByteArray("ext4"), QByteArray("sshfs")}) {
        QTest::addRow("%s: 255 bytes", type.constData()) << type << bytes255 << 0;
        QTest::addRow("%s: 256 bytes", type.constData()) << type << bytes256 << ENAMETOOLONG;
        QTest::addRow("%s: 131 Cyrillic letters, 258 bytes", type.constData())
            << type << cyrillic127 << ENAMETOOLONG;
        QTest::addRow("%s: a colon and a question mark", type.constData())
            << type << QByteArray("a:b?.txt") << 0;
        QTest::addRow("%s: a device name of Windows", type.constData()) << type << QByteArray("con.txt") << 0;
        QTest::addRow("%s: a byte order mark", type.constData()) << type << bom << 0;
    }
    // These types count UTF-16 units. 251 letters and ".txt" make 255 units and pass although they
    // take 506 bytes; one letter more makes 256 and fails. 128 letters of two units each also make
    // 256, so counting letters instead of units would wrongly let them through.
    for (const QByteArray& type : {QByteArray("vfat"), QByteArray("exfat"), QByteArray("ntfs3"),
                                   QByteArray("ntfs-3g"), QByteArray("exfat-fuse")}) {
        QTest::addRow("%s: 255 bytes", type.constData()) << type << bytes255 << 0;
        QTest::addRow("%s: 256 bytes", type.constData()) << type << bytes256 << ENAMETOOLONG;
        QTest::addRow("%s: 131 Cyrillic letters, 258 bytes", type.constData()) << type << cyrillic127 << 0;
        QTest::addRow("%s: 255 UTF-16 units", type.constData()) << type << cyrillic251 << 0;
        QTest::addRow("%s: 256 UTF-16 units", type.constData()) << type << cyrillic252 << ENAMETOOLONG;
        QTest::addRow("%s: 128 letters of two units each", type.constData())
            << type << astral128 << ENAMETOOLONG;
        QTest::addRow("%s: 256 bytes that are not UTF-8", type.constData())
            << type << notUtf8 << ENAMETOOLONG;
        QTest::addRow("%s: a byte order mark", type.constData()) << type << bom << 0;
        // Each character gets a row of its own and stands in the middle of an otherwise good name,
        // so that EINVAL can come from nothing else.
        for (const char c : QByteArray("\"*:<>?\\|")) {
            QTest::addRow("%s: %c", type.constData(), c) << type << (QByteArray("a") + c + "b.txt") << EINVAL;
        }
        QTest::addRow("%s: a control character", type.constData())
            << type << QByteArray("a\tb.txt") << EINVAL;
        QTest::addRow("%s: Cyrillic", type.constData()) << type << QByteArray("фото1.txt") << 0;
    }
    // Device names are refused in either case and with an extension, but only when the part before
    // the dot matches entirely: "com1.jpg" is refused, while "com10.jpg" and "console.txt" merely
    // begin like one and pass.
    for (const QByteArray& type : {QByteArray("ntfs3"), QByteArray("ntfs-3g")}) {
        QTest::addRow("%s: CON", type.constData()) << type << QByteArray("CON") << EINVAL;
        QTest::addRow("%s: con.txt", type.constData()) << type << QByteArray("con.txt") << EINVAL;
        QTest::addRow("%s: com1.jpg", type.constData()) << type << QByteArray("com1.jpg") << EINVAL;
        QTest::addRow("%s: lpt9", type.constData()) << type << QByteArray("lpt9") << EINVAL;
        QTest::addRow("%s: com10.jpg", type.constData()) << type << QByteArray("com10.jpg") << 0;
        QTest::addRow("%s: console.txt", type.constData()) << type << QByteArray("console.txt") << 0;
    }
    // Refusing the special characters does not imply refusing device names: exfat does the first
    // and not the second.
    QTest::newRow("exfat: con.txt") << QByteArray("exfat") << QByteArray("con.txt") << 0;
    QTest::newRow("fusefat: Cyrillic") << QByteArray("fusefat") << QByteArray("фото1.txt") << EINVAL;
    QTest::newRow("fusefat: ASCII") << QByteArray("fusefat") << QByteArray("foto1.txt") << 0;
    QTest::newRow("fusefat: a byte order mark") << QByteArray("fusefat") << bom << EINVAL;
}

void TestFileSystemRules::refusals()
{
    QFETCH(QByteArray, type);
    QFETCH(QByteArray, name);
    QFETCH(int, error);
    QCOMPARE(FileSystemRules::ForType(type).refusal(name), error);
}

// The tests' own temporary folder: a file system of the kernel's own, whose rules are known.
void TestFileSystemRules::temporaryFolder()
{
    // The relative path means the folder the test is run from, so the checks below hold only where
    // that folder's file system counts names in bytes; on vfat, which counts UTF-16 units, the
    // last one fails.
    const int folder = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(folder >= 0);
    const FileSystemRules rules = FileSystemRules::Of(folder);
    ::close(folder);
    QVERIFY(!rules.type().isEmpty());
    QVERIFY(rules.takesNoReplaceFlag());
    QCOMPARE(rules.unit(), Unit::Bytes);
}

QTEST_GUILESS_MAIN(TestFileSystemRules)

#include "test_filesystemrules.moc"
