/*
 * Builds the Debian package from a finished build tree and examines it from the outside, through
 * its file name, path list, control fields and unpacked files. initTestCase() does the slow part
 * once and fills deb_, paths_, fields_ and root_, which the later tests only read. External tools
 * are started through run(), which waits for them and turns any failure into a readable message.
 * The package and its unpacked files lie in work_, a temporary folder that is removed along with
 * the test object.
 */
#include "HelpWindow.h"
#include "KvVersion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kSourceDir = QStringLiteral(KVILTON_SOURCE_DIR);

// ok is true only after a normal exit with code 0, and error is filled only when ok is false. out
// holds the standard output of a tool that ended, even if it failed.
struct Run
{
    bool ok = false;
    QByteArray out;
    QString error;
};

// Runs a tool to its end. The limit only keeps a hung tool from hanging the test run.
Run run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    // Program and arguments go to the system separately, without a shell, so paths with spaces
    // need no quoting.
    process.start(program, arguments);
    Run result;
    // Ten minutes in milliseconds. The call also returns false at once when the program could not
    // be started.
    if (!process.waitForFinished(10 * 60 * 1000)) {
        // The text is taken before kill(), which would replace the reason with that of a crashed
        // process.
        result.error = program + QStringLiteral(": ") + process.errorString();
        process.kill();
        // Waits for the killed process to end, so that the QProcess is not destroyed while it
        // still runs.
        process.waitForFinished();
        return result;
    }
    result.out = process.readAllStandardOutput();
    result.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    // The message quotes both streams because some tools report their errors on standard output.
    if (!result.ok)
        result.error = program + QStringLiteral(" failed:\n") + QString::fromLocal8Bit(result.out) +
                       QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

// A missing file reads as empty, so a caller that compares two files first has to make sure that
// one of them has content.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestPackage : public QObject
{
    Q_OBJECT

    QTemporaryDir work_;
    QString deb_;
    QStringList paths_;              // as dpkg-deb -c lists them, "./usr/bin/kvilton"
    QHash<QString, QString> fields_; // the control fields, continuation lines joined with "\n"
    QString root_;                   // where the package's files were unpacked

private slots:
    // Packs the built tree once, with the project's own CPack configuration, as scripts/package.sh
    // does, but into a temporary folder.
    void initTestCase()
    {
        QVERIFY(work_.isValid());
        // The build has to be complete by now, as CPack only packs. -B sends the package to the
        // temporary folder instead of the configured one.
        const Run cpack = run(QStringLiteral(KVILTON_CPACK),
                              {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                               QStringLiteral(KVILTON_CPACK_CONFIG), QStringLiteral("-B"), work_.path()});
        QVERIFY2(cpack.ok, qPrintable(cpack.error));

        const QStringList debs = QDir(work_.path()).entryList({QStringLiteral("kvilton_*.deb")}, QDir::Files);
        // Checked before first() is used, which needs a non-empty list. A second package would
        // leave open which one the tests examine.
        QCOMPARE(debs.size(), 1);
        deb_ = work_.filePath(debs.first());

        const Run contents = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), deb_});
        QVERIFY2(contents.ok, qPrintable(contents.error));
        // "-rw-r--r-- root/root  1234 2026-12-15 06:00 ./usr/share/..." (links add " -> target")
        static const QRegularExpression entry(
            QStringLiteral(R"(^\S+\s+\S+\s+\d+\s+\S+\s+\S+\s+(.+?)(?: -> .*)?$)"));
        for (const QString& line :
             QString::fromUtf8(contents.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            // Mode, owner, size, date and time are skipped and the rest is captured. The capture
            // is lazy, so "./a -> b" gives "./a", while a path with spaces stays whole. A line of
            // any other shape fails the test instead of being dropped.
            const QRegularExpressionMatch match = entry.match(line);
            QVERIFY2(match.hasMatch(), qPrintable(line));
            paths_ << match.captured(1);
        }

        const Run control = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), deb_});
        QVERIFY2(control.ok, qPrintable(control.error));
        QString field;
        for (const QString& line :
             QString::fromUtf8(control.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            // A line that starts with a space continues the field before it: "Description: a"
            // followed by " b" is stored as "a\nb". Just one space is cut, so deeper indents
            // remain.
            if (line.startsWith(QLatin1Char(' ')) && !field.isEmpty()) {
                fields_[field] += QLatin1Char('\n') + line.mid(1);
                continue;
            }
            // Only the first colon divides, so an address in the value keeps its own. A line with
            // no colon, or with nothing before it, fails.
            const qsizetype colon = line.indexOf(QLatin1Char(':'));
            QVERIFY2(colon > 0, qPrintable(line));
            field = line.left(colon);
            fields_.insert(field, line.mid(colon + 1).trimmed());
        }

        root_ = work_.filePath(QStringLiteral("root"));
        const Run unpack = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), deb_, root_});
        QVERIFY2(unpack.ok, qPrintable(unpack.error));
    }

    void fileName()
    {
        const Run arch = run(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")});
        QVERIFY2(arch.ok, qPrintable(arch.error));
        QCOMPARE(QFileInfo(deb_).fileName(),
                 QStringLiteral("kvilton_%1_%2.deb")
                     .arg(QString::fromLatin1(kFileVersionText), QString::fromLatin1(arch.out.trimmed())));
    }

    void contents_data()
    {
        QTest::addColumn<QString>("path");
        // The paths keep the leading "./" that dpkg-deb prints; without it contains() would find
        // none of them.
        QTest::newRow("the program") << "./usr/bin/kvilton";
        QTest::newRow("menu entry") << "./usr/share/applications/org.example.kvilton.desktop";
        QTest::newRow("metainfo") << "./usr/share/metainfo/org.example.kvilton.metainfo.xml";
        for (int size : {16, 32, 48, 64, 128, 256})
            QTest::addRow("icon %dx%d", size, size)
                << QStringLiteral("./usr/share/icons/hicolor/%1x%1/apps/kvilton.png").arg(size);
        QTest::newRow("scalable icon") << "./usr/share/icons/hicolor/scalable/apps/kvilton.svg";
        QTest::newRow("copyright") << "./usr/share/doc/kvilton/copyright";
        QTest::newRow("help") << "./usr/share/doc/kvilton/help.html";
    }
    void contents()
    {
        QFETCH(QString, path);
        // A failure prints the whole list, which shows whether the file is missing or has gone to
        // another folder.
        QVERIFY2(paths_.contains(path), qPrintable(paths_.join(QLatin1Char('\n'))));
    }

    // Only the program and its data; no libraries, headers or tests of the build slip in.
    void everythingBelongsToTheProgram()
    {
        // The listing names folders too, so "./", "./usr/", "./usr/bin/" and "./usr/share/" are
        // allowed by themselves. In usr/bin only kvilton passes, and usr/share is open below four
        // folders; "./usr/lib/x" fails.
        static const QRegularExpression allowed(QStringLiteral(
            R"(^\./((usr/(bin/|share/)?)?|usr/bin/kvilton|usr/share/(applications|metainfo|icons|doc)/.*)$)"));
        for (const QString& path : paths_)
            QVERIFY2(allowed.match(path).hasMatch(), qPrintable(path));
    }

    void fields_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::newRow("name") << "Package"
                              << "kvilton";
        // Taken from the constant, so this row follows the version record without an edit.
        QTest::newRow("version of the version record") << "Version" << QString::fromLatin1(kFileVersionText);
        QTest::newRow("section") << "Section"
                                 << "utils";
        QTest::newRow("priority") << "Priority"
                                  << "optional";
        QTest::newRow("home page") << "Homepage"
                                   << "https://example.org/kvilton/";
    }
    void fields()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        // An absent field reads as an empty string and fails, because every row expects some text.
        QCOMPARE(fields_.value(field), value);
    }

    void maintainerAndDescription()
    {
        // The address stands in angle brackets after the name, hence the closing bracket in the
        // expected ending.
        QVERIFY2(fields_.value(QStringLiteral("Maintainer")).endsWith(QStringLiteral("@example.org>")),
                 qPrintable(fields_.value(QStringLiteral("Maintainer"))));
        // initTestCase() joined the lines with "\n", so the first item is the short summary and
        // the others are the long text.
        const QStringList description = fields_.value(QStringLiteral("Description")).split(QLatin1Char('\n'));
        QVERIFY(description.size() > 1);
        QVERIFY(description.first().contains(QStringLiteral("rename")));
        // Joining with spaces finds the phrase even where a line break falls between its two
        // words.
        QVERIFY(description.join(QLatin1Char(' ')).contains(QStringLiteral("never overwrites")));
    }

    // The libraries come from shlibdeps (with their least versions); the font and Qt's
    // translations are named by the project, as the program cannot start well without them.
    void depends_data()
    {
        QTest::addColumn<QString>("package");
        // True where a least version must be given, false where the bare package name is enough.
        QTest::addColumn<bool>("versioned");
        QTest::newRow("Qt Widgets") << "libqt6widgets6" << true;
        QTest::newRow("Qt Gui") << "libqt6gui6" << true;
        QTest::newRow("Qt Core") << "libqt6core6" << true;
        QTest::newRow("C library") << "libc6" << true;
        QTest::newRow("C++ library") << "libstdc++6" << true;
        QTest::newRow("Cyrillic font") << "fonts-liberation" << false;
        QTest::newRow("Qt's Russian texts") << "qt6-translations-l10n" << false;
    }
    void depends()
    {
        QFETCH(QString, package);
        QFETCH(bool, versioned);
        const QString depends = fields_.value(QStringLiteral("Depends"));
        QString found;
        // "libc6 (>= 1.0)" gives the name "libc6". Names are compared whole, so a package that
        // merely starts with the same letters is not taken for it.
        for (const QString& item : depends.split(QLatin1Char(','))) {
            const QString name = item.trimmed().section(QLatin1Char(' '), 0, 0);
            if (name == package)
                found = item.trimmed();
        }
        QVERIFY2(!found.isEmpty(), qPrintable(QStringLiteral("Depends: ") + depends));
        if (versioned)
            QVERIFY2(found.contains(QStringLiteral("(>= ")), qPrintable(found));
    }

    void programIsAStrippedExecutable()
    {
        const QString program = root_ + QStringLiteral("/usr/bin/kvilton");
        QVERIFY(QFileInfo(program).isExecutable());
        // The literal is split because E is a hex digit: written together, "\x7fE" would be read
        // as one escape.
        QVERIFY(readAll(program).startsWith("\x7f"
                                            "ELF"));
        const Run file = run(QStringLiteral("file"), {QStringLiteral("-b"), program});
        QVERIFY2(file.ok, qPrintable(file.error));
        // The comma matters: "not stripped" also contains the word "stripped", but not directly
        // after a comma and a space.
        QVERIFY2(file.out.contains(", stripped"), file.out.constData());
    }

    // What is installed is what the repository holds, byte for byte.
    void installedFiles_data()
    {
        // Both columns are relative paths: the first is looked up in root_, the second in the
        // source folder.
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QString>("source");
        QTest::newRow("menu entry") << "usr/share/applications/org.example.kvilton.desktop"
                                    << "resources/org.example.kvilton.desktop";
        for (const QString& size :
             {QStringLiteral("16x16"), QStringLiteral("32x32"), QStringLiteral("48x48"),
              QStringLiteral("64x64"), QStringLiteral("128x128"), QStringLiteral("256x256")})
            QTest::addRow("icon %s", qPrintable(size))
                << QStringLiteral("usr/share/icons/hicolor/%1/apps/kvilton.png").arg(size)
                << QStringLiteral("resources/icons/hicolor/%1/apps/kvilton.png").arg(size);
        QTest::newRow("scalable icon") << "usr/share/icons/hicolor/scalable/apps/kvilton.svg"
                                       << "resources/icons/hicolor/scalable/apps/kvilton.svg";
        QTest::newRow("copyright") << "usr/share/doc/kvilton/copyright"
                                   << "resources/copyright";
        QTest::newRow("help") << "usr/share/doc/kvilton/help.html"
                              << "resources/help.html";
    }
    void installedFiles()
    {
        QFETCH(QString, installed);
        QFETCH(QString, source);
        const QByteArray expected = readAll(kSourceDir + QLatin1Char('/') + source);
        // Two unreadable files would both be empty and compare equal, so the source must have
        // content first.
        QVERIFY(!expected.isEmpty());
        QCOMPARE(readAll(root_ + QLatin1Char('/') + installed), expected);
    }

    // The help the program shows is the help the package installs, byte for byte.
    void builtInHelpIsTheInstalledOne()
    {
        // documentPath() is called on the class, so no window has to be created and the test can
        // run without a display.
        QFile builtIn(HelpWindow::documentPath());
        QVERIFY(builtIn.open(QIODevice::ReadOnly));
        const QByteArray shown = builtIn.readAll();
        QVERIFY(!shown.isEmpty());
        QCOMPARE(readAll(root_ + QStringLiteral("/usr/share/doc/kvilton/help.html")), shown);
    }

    // Its link to the program's home page is the package's.
    void helpLinksTheHomePage()
    {
        const QString homepage = fields_.value(QStringLiteral("Homepage"));
        QVERIFY(!homepage.isEmpty());
        const QByteArray help = readAll(root_ + QStringLiteral("/usr/share/doc/kvilton/help.html"));
        // Both quotes are part of the search, so a longer address that merely begins with the home
        // page does not pass.
        QVERIFY(help.contains("href=\"" + homepage.toUtf8() + '"'));
    }

    // The metainfo is installed with its version filled in.
    void installedMetainfoCarriesTheVersion()
    {
        // The installed text differs from a plain copy of its source, so this file is checked here
        // by content and has no row in installedFiles_data().
        const QByteArray metainfo =
            readAll(root_ + QStringLiteral("/usr/share/metainfo/org.example.kvilton.metainfo.xml"));
        QVERIFY(!metainfo.isEmpty());
        // A leftover "@PROJECT_" means that a placeholder reached the package unfilled.
        QVERIFY(!metainfo.contains("@PROJECT_"));
        // The closing quote keeps a longer version from passing: with "2.0" expected, "2.0.1" does
        // not match.
        QVERIFY(metainfo.contains(QByteArray("<release version=\"") + kVersionText + '"'));
    }
};

QTEST_GUILESS_MAIN(TestPackage)
#include "test_package.moc"
