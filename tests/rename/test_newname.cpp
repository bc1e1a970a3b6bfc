/*
 * Checks the two steps that build a file's new name: PaddedNumber turns a number and a digit count
 * into text or gives no value, and NewName joins the typed prefix, that text, the suffix and the
 * extension. The tests are tables: a slot ending in _data fills the rows, and Qt Test then runs
 * the slot of the same name once per row, where QFETCH reads the columns by name. A column's type
 * has to match in both places.
 */
#include "NewName.h"

#include <QTest>

#include <climits>

class TestNewName : public QObject
{
    Q_OBJECT
private slots:
    // The digit count is a minimum width: 1 with count 3 gives "001", while 123 with count 2 stays
    // "123". A count above 255 gives no text.
    void paddedNumber_data()
    {
        // Rows are streamed by exact type, so the numbers below are written as qint64(1); a plain
        // 1 would be an int and Qt Test would stop at the mismatch.
        QTest::addColumn<qint64>("number");
        QTest::addColumn<int>("digitCount");
        QTest::addColumn<bool>("fits");
        QTest::addColumn<QByteArray>("text");

        QTest::newRow("padded to three") << qint64(1) << 3 << true << QByteArray("001");
        QTest::newRow("two digits to two") << qint64(5) << 2 << true << QByteArray("05");
        QTest::newRow("count 1 pads nothing") << qint64(7) << 1 << true << QByteArray("7");
        QTest::newRow("never shortened") << qint64(123) << 2 << true << QByteArray("123");
        QTest::newRow("exact length") << qint64(12) << 2 << true << QByteArray("12");
        QTest::newRow("count 0 pads nothing") << qint64(7) << 0 << true << QByteArray("7");
        QTest::newRow("negative count pads nothing") << qint64(7) << -5 << true << QByteArray("7");
        // INT_MIN guards the arithmetic: a padding length taken as count minus text length would
        // overflow an int here.
        QTest::newRow("lowest count pads nothing") << qint64(7) << INT_MIN << true << QByteArray("7");
        QTest::newRow("six digits for a large batch") << qint64(100000) << 6 << true << QByteArray("100000");
        // 254 zeros and the "1" make 255 bytes, the longest name usual Linux file systems hold;
        // the next row is one digit over it.
        QTest::newRow("255 digits still fit a name")
            << qint64(1) << 255 << true << QByteArray(254, '0') + "1";
        QTest::newRow("256 digits never fit") << qint64(1) << 256 << false << QByteArray();
        QTest::newRow("the spin box's highest count") << qint64(1) << 1000000000 << false << QByteArray();
        QTest::newRow("the highest count typed") << qint64(1) << INT_MAX << false << QByteArray();
    }
    void paddedNumber()
    {
        QFETCH(qint64, number);
        QFETCH(int, digitCount);
        QFETCH(bool, fits);
        QFETCH(QByteArray, text);
        const std::optional<QByteArray> padded = PaddedNumber(number, digitCount);
        // On a mismatch QCOMPARE leaves the slot, so the value is read below only when there is
        // one.
        QCOMPARE(padded.has_value(), fits);
        if (fits)
            QCOMPARE(*padded, text);
    }

    void newName_data()
    {
        QTest::addColumn<QString>("prefix"); // as typed; the name gets its UTF-8 bytes
        QTest::addColumn<QByteArray>("number");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QByteArray>("extension");
        QTest::addColumn<QByteArray>("name");

        QTest::newRow("all pieces in order")
            << "img_" << QByteArray("001") << "_x" << QByteArray("doc") << QByteArray("img_001_x.doc");
        // An empty extension means no dot either; otherwise the name would end in one.
        QTest::newRow("no extension gets no final dot")
            << "img_" << QByteArray("003") << "" << QByteArray() << QByteArray("img_003");
        QTest::newRow("bare number") << "" << QByteArray("1") << "" << QByteArray("txt")
                                     << QByteArray("1.txt");
        QTest::newRow("trailing dots and spaces of the suffix go")
            << "" << QByteArray("1") << "  . ." << QByteArray() << QByteArray("1");
        QTest::newRow("dots and spaces inside stay")
            << "a. " << QByteArray("1") << " .b" << QByteArray("txt") << QByteArray("a. 1 .b.txt");
        // The trimming covers the whole joined name, extension included: "1.txt " becomes "1.txt".
        QTest::newRow("extension ending in a space loses it")
            << "" << QByteArray("1") << "" << QByteArray("txt ") << QByteArray("1.txt");
        // The dot in "1./sub" ends a folder's name, not the path, so it stays.
        QTest::newRow("only the last path component is trimmed")
            << "" << QByteArray("1") << "./sub" << QByteArray() << QByteArray("1./sub");
        QTest::newRow("a folder part stays")
            << "" << QByteArray("1") << "/x" << QByteArray("txt") << QByteArray("1/x.txt");
        QTest::newRow("Cyrillic prefix and suffix as UTF-8")
            << "фото_" << QByteArray("01") << "_море" << QByteArray("jpg")
            << QByteArray("\xD1\x84\xD0\xBE\xD1\x82\xD0\xBE_01_\xD0\xBC\xD0\xBE\xD1\x80\xD0\xB5.jpg");
        // A lone 0xE9 is not valid UTF-8; passing the extension through QString would replace that
        // byte.
        QTest::newRow("extension bytes kept exact")
            << "" << QByteArray("2") << "" << QByteArray("t\xE9xt") << QByteArray("2.t\xE9xt");
    }
    void newName()
    {
        QFETCH(QString, prefix);
        QFETCH(QByteArray, number);
        QFETCH(QString, suffix);
        QFETCH(QByteArray, extension);
        QFETCH(QByteArray, name);
        QCOMPARE(NewName(prefix.toUtf8(), number, suffix.toUtf8(), extension), name);
    }
};

// The guiless main creates a QCoreApplication, so the test runs without a display.
QTEST_GUILESS_MAIN(TestNewName)
#include "test_newname.moc"
