/*
 * Checks the desktop entry and the AppStream metainfo against each other and against the version
 * constants. initTestCase() runs first: it parses the desktop entry into entry_, which the later
 * tests only read, and makes sure the metainfo is well-formed. metainfoValue() keeps no state and
 * scans the metainfo again on each call. Some expected values are literals and others come from
 * the second file, so the name, binary, id and version cannot drift apart unnoticed.
 */
#include "KvVersion.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTest>
#include <QXmlStreamReader>

namespace {

// The [Desktop Entry] group of a freedesktop entry, key by key.
QHash<QString, QString> readDesktopEntry(const QString& path)
{
    // A file that cannot be opened gives an empty hash, which initTestCase() treats as a failure.
    QHash<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    // The latest group header seen. Lines before the first header or in another group, such as a
    // desktop action, fail the comparison below and are dropped.
    QString group;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            group = line;
            continue;
        }
        // Only the first equals sign splits the line, so "Exec=a --b=c" gives the value "a --b=c".
        // The test for > 0 drops lines without a sign (-1) and with an empty key (0). A repeated
        // key keeps its last value.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (group == QStringLiteral("[Desktop Entry]") && equals > 0)
            keys.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return keys;
}

// One Cyrillic letter is enough, so Latin words may be mixed in. Empty text gives false, which
// makes a missing key fail as well.
bool isCyrillic(const QString& text)
{
    for (QChar c : text) {
        if (c.script() == QChar::Script_Cyrillic)
            return true;
    }
    return false;
}

// The text (or, given `attribute`, that attribute) of the first element at `path` in the
// metainfo, such as "component/releases/release"; a null string when there is none.
QString metainfoValue(const QString& path, const QString& attribute = {})
{
    QFile file(QStringLiteral(KVILTON_METAINFO));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QXmlStreamReader xml(&file);
    // The names of the open elements, outermost first. Joined with slashes they give the current
    // path, for example "component/releases/release".
    QStringList at;
    // atEnd() also turns true after a parse error, so malformed XML ends the search with a null
    // string instead of looping.
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            at.append(xml.name().toString());
            if (at.join(QLatin1Char('/')) == path) {
                // The first element at the path decides: if it lacks the attribute, the result is
                // empty and later elements are not tried.
                if (!attribute.isEmpty())
                    return xml.attributes().value(attribute).toString();
                // Without IncludeChildElements a nested tag would be an error; with it, the
                // child's text becomes part of the result.
                return xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
            }
            break;
        case QXmlStreamReader::EndElement:
            // The reader reports an end only for an element it has opened, so the list is never
            // empty here.
            at.removeLast();
            break;
        default:
            break;
        }
    }
    return {};
}

// The pointer must not be null, as it is written on success and on failure.
bool metainfoIsWellFormed(QString* error)
{
    QFile file(QStringLiteral(KVILTON_METAINFO));
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    QXmlStreamReader xml(&file);
    // The document is read to its end because an unclosed tag may show only there.
    while (!xml.atEnd())
        xml.readNext();
    *error = xml.errorString();
    return !xml.hasError();
}

} // namespace

class TestDesktopFiles : public QObject
{
    Q_OBJECT

    QHash<QString, QString> entry_;

private slots:
    // Qt Test skips the other tests when this one fails, so they can count on a filled entry_ and
    // a readable metainfo.
    void initTestCase()
    {
        entry_ = readDesktopEntry(QStringLiteral(KVILTON_DESKTOP_ENTRY));
        QVERIFY2(!entry_.isEmpty(), KVILTON_DESKTOP_ENTRY);
        QString error;
        QVERIFY2(metainfoIsWellFormed(&error), qPrintable(error));
    }

    void desktopEntryKeys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("an application") << "Type"
                                        << "Application";
        QTest::newRow("Russian name") << "Name"
                                      << "Квилтон";
        QTest::newRow("starts the installed binary") << "Exec"
                                                     << "kvilton";
        QTest::newRow("themed icon") << "Icon"
                                     << "kvilton";
        QTest::newRow("no terminal") << "Terminal"
                                     << "false";
        QTest::newRow("window class of a Qt program named kvilton") << "StartupWMClass"
                                                                    << "kvilton";
    }
    void desktopEntryKeys()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        // A missing key reads as an empty string, which no row expects, so it fails like a wrong
        // value.
        QCOMPARE(entry_.value(key), value);
    }

    void desktopEntryIsAFileTool()
    {
        // Splitting compares whole categories, not parts of words. A closing semicolon only adds
        // an empty item, which does no harm to contains().
        const QStringList categories = entry_.value(QStringLiteral("Categories")).split(QLatin1Char(';'));
        QVERIFY(categories.contains(QStringLiteral("Utility")));
        QVERIFY(categories.contains(QStringLiteral("FileTools")));
    }

    void desktopEntryCommentIsRussian()
    {
        QVERIFY(isCyrillic(entry_.value(QStringLiteral("Comment"))));
        QVERIFY(isCyrillic(entry_.value(QStringLiteral("GenericName"))));
    }

    void metainfoNamesTheProgram()
    {
        QCOMPARE(metainfoValue(QStringLiteral("component"), QStringLiteral("type")),
                 QStringLiteral("desktop-application"));
        // The expected name is taken from the desktop entry, so renaming the program in one file
        // alone fails here.
        QCOMPARE(metainfoValue(QStringLiteral("component/name")), entry_.value(QStringLiteral("Name")));
        QCOMPARE(metainfoValue(QStringLiteral("component/metadata_license")), QStringLiteral("CC0-1.0"));
        QVERIFY(!metainfoValue(QStringLiteral("component/project_license")).isEmpty());
        QCOMPARE(metainfoValue(QStringLiteral("component/provides/binary")),
                 entry_.value(QStringLiteral("Exec")));
    }

    // AppStream finds the menu entry through the launchable, and the file is named after the id.
    void metainfoLaunchesTheDesktopEntry()
    {
        // With an id of a.b.c the two files have to be called a.b.c.desktop and
        // a.b.c.metainfo.xml, and the launchable has to name the first.
        const QString desktopFile = QFileInfo(QStringLiteral(KVILTON_DESKTOP_ENTRY)).fileName();
        QCOMPARE(metainfoValue(QStringLiteral("component/launchable")), desktopFile);
        QCOMPARE(metainfoValue(QStringLiteral("component/id")) + QStringLiteral(".desktop"), desktopFile);
        QCOMPARE(QFileInfo(QStringLiteral(KVILTON_METAINFO)).fileName(),
                 metainfoValue(QStringLiteral("component/id")) + QStringLiteral(".metainfo.xml"));
    }

    void metainfoScreenshotIsAnHttpsAddress()
    {
        // Only the text of the address is checked; nothing is downloaded, so the test needs no
        // network.
        const QString image = metainfoValue(QStringLiteral("component/screenshots/screenshot/image"));
        QVERIFY2(image.startsWith(QStringLiteral("https://example.org/")), qPrintable(image));
        QVERIFY(image.endsWith(QStringLiteral("/main-window.png")));
    }

    // The newest release is the version the program shows.
    void metainfoReleaseIsTheProgramsVersion()
    {
        // metainfoValue() stops at the first match, so the newest release has to be listed before
        // the older ones.
        const QString release = QStringLiteral("component/releases/release");
        QCOMPARE(metainfoValue(release, QStringLiteral("version")), QString::fromLatin1(kVersionText));
        QVERIFY(!metainfoValue(release, QStringLiteral("date")).isEmpty());
    }

    void versionRecord()
    {
        // These literals have to be edited together with the version constants at each new
        // version.
        QCOMPARE(QString::fromLatin1(kVersionText), QStringLiteral("2.0"));
        QCOMPARE(QString::fromLatin1(kFileVersionText), QStringLiteral("2.0.0.0"));
        QCOMPARE(QString::fromLatin1(kProductVersionText), QStringLiteral("2.0.0.0"));
        // The texts and the four numbers are one record.
        QCOMPARE(QStringLiteral("%1.%2.%3.%4")
                     .arg(kVersionMajor)
                     .arg(kVersionMinor)
                     .arg(kVersionRelease)
                     .arg(kVersionBuild),
                 QString::fromLatin1(kFileVersionText));
        QCOMPARE(QStringLiteral("%1.%2").arg(kVersionMajor).arg(kVersionMinor),
                 QString::fromLatin1(kVersionText));
    }
};

QTEST_GUILESS_MAIN(TestDesktopFiles)
#include "test_desktop_files.moc"
