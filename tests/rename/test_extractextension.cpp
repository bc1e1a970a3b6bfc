/*
 * Checks that the text form and the byte form of ExtractExtension follow one rule: the extension
 * is what stands after the last dot, at most 255 characters of it, and empty when nothing does. Qt
 * Test runs each test once for every row of the _data slot named after it. Rows of valid text go
 * through both forms, rows of broken UTF-8 through the byte form alone.
 */
#include "ExtractExtension.h"

#include <QTest>

class TestExtractExtension : public QObject
{
    Q_OBJECT
private slots:
    // Rows that are valid text: both forms must agree, the byte form on the UTF-8 bytes.
    void textAndBytes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");

        const QString ya(u'я');
        const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80"); // U+1F600, two UTF-16 units
        QTest::newRow("plain") << "photo.jpg"
                               << "jpg";
        QTest::newRow("only the last extension counts") << "archive.tar.gz"
                                                        << "gz";
        QTest::newRow("leading dot counts like any other") << ".htaccess"
                                                           << "htaccess";
        QTest::newRow("ends with a dot") << "name."
                                         << "";
        QTest::newRow("ends with several dots") << "name..."
                                                << "";
        QTest::newRow("no dot") << "README"
                                << "";
        QTest::newRow("empty name") << ""
                                    << "";
        QTest::newRow("just a dot") << "."
                                    << "";
        QTest::newRow("extension keeps its case") << "SCAN.TXT"
                                                  << "TXT";
        QTest::newRow("spaces stay") << "my file. old copy"
                                     << " old copy";
        QTest::newRow("Cyrillic extension") << "отчёт.документ"
                                            << "документ";
        QTest::newRow("Cyrillic name, Latin extension") << "Фото с моря.jpeg"
                                                        << "jpeg";
        // Each letter is two bytes in UTF-8, so the 255 kept are 510 bytes: the limit is not one
        // of bytes.
        QTest::newRow("255 characters are kept whole") << "a." + ya.repeated(255) << ya.repeated(255);
        QTest::newRow("longer ones are cut to 255 characters") << "a." + ya.repeated(300) << ya.repeated(255);
        // 300 of these are 600 UTF-16 units; the 255 kept are 510. A cut at 255 units would split
        // the 128th in half.
        QTest::newRow("the cut counts characters outside the BMP as one")
            << "a." + smile.repeated(300) << smile.repeated(255);
        // The last of the three dots is the one that counts, and 256 letters are one too many.
        QTest::newRow("leading dots, long extension")
            << QString(u'.').repeated(3) + QString(u'x').repeated(256) << QString(u'x').repeated(255);
    }
    void textAndBytes()
    {
        QFETCH(QString, name);
        QFETCH(QString, extension);
        QCOMPARE(ExtractExtension(name), extension);
        QCOMPARE(ExtractExtension(name.toUtf8()), extension.toUtf8());
    }

    // Names that are not valid UTF-8 keep their exact bytes; each stray byte is one character.
    void rawBytes_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("extension");

        QTest::newRow("Latin-1 name and extension") << QByteArray("caf\xE9.t\xE9xt") << QByteArray("t\xE9xt");
        QTest::newRow("stray bytes before the dot") << QByteArray("\xFF\xFE.txt") << QByteArray("txt");
        // A null QByteArray equals an empty one, so either may be returned.
        QTest::newRow("no dot among stray bytes") << QByteArray("\xFF\xFE\xFD") << QByteArray();
        QTest::newRow("stray bytes are one character each")
            << "a." + QByteArray(300, '\xFF') << QByteArray(255, '\xFF');
        // The first D1 opens a two-byte sequence, but another D1 follows, so it stands alone as
        // one character. With 254 whole letters after it that makes 255 characters, 509 bytes.
        QTest::newRow("a cut sequence is not glued to the next one")
            << "a." + QByteArray("\xD1") + QByteArray("\xD1\x8F").repeated(300)
            << QByteArray("\xD1") + QByteArray("\xD1\x8F").repeated(254);
        // C0 never starts a valid sequence and AE cannot stand alone, so the 400 bytes are 400
        // characters. The cut at 255 takes 127 pairs and the C0 of the next one.
        QTest::newRow("overlong forms count byte by byte")
            << "a." + QByteArray("\xC0\xAE").repeated(200) << QByteArray("\xC0\xAE").repeated(127) + "\xC0";
    }
    void rawBytes()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, extension);
        QCOMPARE(ExtractExtension(name), extension);
    }
};

QTEST_GUILESS_MAIN(TestExtractExtension)
#include "test_extractextension.moc"
