/*
 * Checks LoadQtTranslations by looking up Qt's own texts once it has run: Russian where
 * qtbase_ru.qm loads, from Qt's folder or from one given, and the English source otherwise. Loaded
 * translators hang on the shared qApp and outlast the test that loaded them, so cleanup has to
 * take them off before the next test or data row.
 */
#include "Translations.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

class TestTranslations : public QObject
{
    Q_OBJECT

    static QString qtFolder() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }

private slots:
    void initTestCase()
    {
        // A failure here keeps QtTest from running the tests, so a missing package shows as one
        // clear message instead of many wrong texts.
        QVERIFY2(QFile::exists(qtFolder() + QStringLiteral("/qtbase_ru.qm")),
                 "Qt's Russian catalogue is missing: install qt6-translations-l10n");
    }

    // Each case starts from Qt's English texts.
    void cleanup()
    {
        // Finds the translators as children of the application, and so depends on
        // LoadQtTranslations making them that. The list is a copy, so deleting while going through
        // it does no harm.
        const auto translators = qApp->findChildren<QTranslator*>();
        for (QTranslator* translator : translators) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
        // Undoes the English default that russianOnAnEnglishLocale sets.
        QLocale::setDefault(QLocale::system());
    }

    void qtTextsComeBackRussian_data()
    {
        QTest::addColumn<QByteArray>("context");
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QString>("russian");
        // A text is looked up by context and source together, and the source must match to the
        // character, "&" included: "Yes" would not find "&Yes".
        QTest::newRow("message box Yes")
            << QByteArray("QPlatformTheme") << QByteArray("&Yes") << QStringLiteral("&Да");
        QTest::newRow("message box No")
            << QByteArray("QPlatformTheme") << QByteArray("&No") << QStringLiteral("&Нет");
        QTest::newRow("dialog Cancel")
            << QByteArray("QPlatformTheme") << QByteArray("Cancel") << QStringLiteral("Отмена");
        QTest::newRow("dialog Close")
            << QByteArray("QPlatformTheme") << QByteArray("Close") << QStringLiteral("Закрыть");
        QTest::newRow("edit menu Undo")
            << QByteArray("QLineEdit") << QByteArray("&Undo") << QStringLiteral("&Отменить действие");
        QTest::newRow("edit menu Paste")
            << QByteArray("QLineEdit") << QByteArray("&Paste") << QStringLiteral("В&ставить");
        QTest::newRow("edit menu Select All")
            << QByteArray("QLineEdit") << QByteArray("Select All") << QStringLiteral("Выделить всё");
    }
    void qtTextsComeBackRussian()
    {
        QFETCH(QByteArray, context);
        QFETCH(QByteArray, source);
        QFETCH(QString, russian);
        // Shows the text is English before the call. A translator left from an earlier row would
        // otherwise let the last check pass with nothing loaded.
        QCOMPARE(QCoreApplication::translate(context.constData(), source.constData()),
                 QString::fromLatin1(source));

        LoadQtTranslations(*qApp);

        QCOMPARE(QCoreApplication::translate(context.constData(), source.constData()), russian);
    }

    // The program's own texts are Russian, so Qt's must be too, on an English desktop as well.
    void russianOnAnEnglishLocale()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        LoadQtTranslations(*qApp);
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));
    }

    void loadsFromTheFolderGiven()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QVERIFY(QFile::copy(qtFolder() + QStringLiteral("/qtbase_ru.qm"),
                            folder.filePath(QStringLiteral("qtbase_ru.qm"))));
        LoadQtTranslations(*qApp, folder.path());
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));
    }

    // Without a usable catalogue Qt's English texts stay, and nothing is left installed.
    void unusableCatalogueLeavesEnglish_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("present");
        // This row and the next have the same empty content; `present` tells a missing file from
        // one of zero bytes.
        QTest::newRow("no catalogue") << QByteArray() << false;
        QTest::newRow("empty catalogue") << QByteArray() << true;
        QTest::newRow("not a catalogue") << QByteArray("this is not a .qm file") << true;
    }
    void unusableCatalogueLeavesEnglish()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, present);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        if (present) {
            // The file closes at the end of this block, which puts its content on disk before the
            // loading reads it.
            QFile file(folder.filePath(QStringLiteral("qtbase_ru.qm")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(content), content.size());
        }

        // Qt's own folder still holds a good catalogue, so English afterwards also shows that a
        // failed load does not fall back to it.
        LoadQtTranslations(*qApp, folder.path());

        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
        // A translator that could not load must be deleted too, not just left uninstalled.
        QVERIFY(qApp->findChildren<QTranslator*>().isEmpty());
    }
};

QTEST_MAIN(TestTranslations) // qApp is a QApplication wherever QtTest sees QtWidgets
#include "test_translations.moc"
