/*
 * Runs three kinds of check, on wildcard matching, on the text of a spin box and on making new
 * file names, and fails when the returned text is not empty; that text is then the failure
 * message. Hand-written rows go to a check as separate values, while kept files go as raw bytes to
 * its Input variant. Qt calls each _data slot before the slot of the same name, and QFETCH finds
 * columns by name, so names and types must agree in both.
 */
#include "NewNameCheck.h"
#include "SpinValueCheck.h"
#include "WildcardCheck.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>

#include <climits>

namespace {

// Every kept input of a fuzz target: the seeds it starts from and the inputs that once found a
// fault, so that the ordinary test run replays them.
void addKeptInputs(const char* target)
{
    QTest::addColumn<QByteArray>("input");
    int count = 0;
    for (const char* kind : {"seeds", "regressions"}) {
        // KVILTON_FUZZ_DIR has to be a string literal, since it is joined to the next one at
        // compile time. The result is, for example, seeds/fuzz_wildcard under that directory.
        const QString folder =
            QStringLiteral(KVILTON_FUZZ_DIR "/%1/%2").arg(QLatin1String(kind), QLatin1String(target));
        // Subfolders are not entered, and a missing folder simply yields no files, so a target
        // without regressions still passes here.
        QDirIterator it(folder, QDir::Files);
        while (it.hasNext()) {
            QFile file(it.next());
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
            // The kind in the row name keeps two files of the same name in seeds and regressions
            // apart.
            QTest::addRow("%s/%s", kind, qPrintable(it.fileName())) << file.readAll();
            ++count;
        }
    }
    // Without this, a misspelled target or a wrong directory would leave the replay with nothing
    // to run and go unnoticed.
    QVERIFY2(count > 0, target);
}

} // namespace

// The fuzz targets' checks, run in the ordinary test run on chosen cases and on every input the
// targets keep.
class TestFuzzChecks : public QObject
{
    Q_OBJECT
private slots:
    void wildcard_data()
    {
        // The rows hold no expected answer: CheckWildcard gets just the pattern and the name.
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("name");
        QTest::newRow("star on a name without a dot") << "*"
                                                      << "README";
        QTest::newRow("empty pattern") << ""
                                       << "a";
        QTest::newRow("only dots and spaces") << ". . ."
                                              << "a";
        QTest::newRow("extension, any case") << "*.JPG"
                                             << "photo.jpg";
        QTest::newRow("extension on a name that is only the extension") << "*.txt"
                                                                        << ".txt";
        QTest::newRow("extension inside a longer one") << "*.txt"
                                                       << "a.txt.gz";
        QTest::newRow("name.* finds the bare name") << "name.*"
                                                    << "name";
        QTest::newRow("*. finds names without extension") << "*."
                                                          << "noext";
        QTest::newRow("??. finds one character") << "??."
                                                 << "a";
        QTest::newRow("DOS star before the last dot") << "a*."
                                                      << "a.b.c";
        QTest::newRow("DOS wildcards typed") << "<.t>t\""
                                             << "x.txt";
        // Qt Test stores a plain literal as a QString decoded from UTF-8, which non-ASCII rows
        // like this one rely on.
        QTest::newRow("Cyrillic, folded") << "ФОТО*"
                                          << "фото.jpeg";
        // Lowercasing Σ by itself gives σ, not the ς that ends this name; the two meet only under
        // case folding.
        QTest::newRow("final sigma folds like sigma") << "ΟΔΟΣ"
                                                      << "οδος";
        QTest::newRow("Kelvin sign folds to k") << "\u212A.txt"
                                                << "k.TXT";
        // Both letters are surrogate pairs in UTF-16, so folding one QChar at a time would leave
        // them different.
        QTest::newRow("outside the BMP, folded") << "\U00010400*"
                                                 << "\U00010428x";
        // Built from a QChar because a string literal cannot name a lone surrogate.
        QTest::newRow("a lone surrogate in the name") << "a*" << QString(u'a') + QChar(0xD800);
        QTest::newRow("a lone surrogate in the pattern")
            << QString(QChar(0xDC00)) + u'?' << QString(QChar(0xDC00)) + u'x';
        // The name has no b, so nothing matches. Plain backtracking would try every way to place
        // seven a's among 200, over two trillion.
        QTest::newRow("many stars") << "*a*a*a*a*a*a*a*b" << QString(200, u'a');
    }
    void wildcard()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, name);
        const QString failure = CheckWildcard(pattern, name);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void wildcardKeptInputs_data() { addKeptInputs("fuzz_wildcard"); }
    void wildcardKeptInputs()
    {
        QFETCH(QByteArray, input);
        const QString failure = CheckWildcardInput(input);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // The reference itself, on values worked out by hand.
    void spinValueReference_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("expected"); // past INT_MAX: no number
        // Widened before adding, as INT_MAX + 1 would overflow an int. No int equals the result,
        // so it can stand for "no number".
        const qint64 none = qint64(INT_MAX) + 1;
        QTest::newRow("digits") << "42" << qint64(42);
        QTest::newRow("spaces and sign") << "  -7" << qint64(-7);
        QTest::newRow("lowest") << "-2147483648" << qint64(INT_MIN);
        QTest::newRow("one past the highest") << "2147483648" << none;
        QTest::newRow("many leading zeros") << QString(300, u'0') + u'5' << qint64(5);
        // Eight hex digits are taken as the 32 bits of an int: all ones give -1.
        QTest::newRow("hex pattern") << "$FFFFFFFF" << qint64(-1);
        QTest::newRow("negated hex") << "-0x10" << qint64(-16);
        QTest::newRow("nine hex digits") << "x100000000" << none;
        QTest::newRow("prefix alone") << "0x" << none;
        QTest::newRow("trailing space") << "1 " << none;
        QTest::newRow("tab") << "\t1" << none;
        QTest::newRow("fullwidth digit") << "\uFF11" << none;
    }
    void spinValueReference()
    {
        QFETCH(QString, text);
        QFETCH(qint64, expected);
        const std::optional<int> value = ReferenceSpinValue(text);
        // An empty optional becomes the same value as none in the table, so one comparison covers
        // both outcomes.
        QCOMPARE(value ? qint64(*value) : qint64(INT_MAX) + 1, expected);
        const QString failure = CheckSpinValue(text);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void spinValueKeptInputs_data() { addKeptInputs("fuzz_spinvalue"); }
    void spinValueKeptInputs()
    {
        QFETCH(QByteArray, input);
        const QString failure = CheckSpinValueInput(input);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void newName_data()
    {
        QTest::addColumn<QByteArray>("prefix");
        QTest::addColumn<QByteArray>("suffix");
        QTest::addColumn<QByteArray>("oldName");
        QTest::addColumn<qint64>("number");
        QTest::addColumn<int>("digitCount");
        // QByteArray is spelled out because a bare literal would be stored as a QString and not
        // fit the column.
        QTest::newRow("plain") << QByteArray("img_") << QByteArray() << QByteArray("a.doc") << qint64(1) << 3;
        QTest::newRow("no extension") << QByteArray("x") << QByteArray() << QByteArray("c") << qint64(3) << 1;
        QTest::newRow("trailing dots and spaces of the suffix")
            << QByteArray("x") << QByteArray(" . ") << QByteArray("c") << qint64(1) << 1;
        QTest::newRow("a dot at the end of the old name")
            << QByteArray() << QByteArray() << QByteArray("name.") << qint64(1) << 1;
        QTest::newRow("hidden file") << QByteArray() << QByteArray() << QByteArray(".htaccess") << qint64(9)
                                     << 2;
        QTest::newRow("longest count") << QByteArray() << QByteArray() << QByteArray("a") << qint64(1) << 255;
        QTest::newRow("count past a name")
            << QByteArray() << QByteArray() << QByteArray("a") << qint64(1) << 256;
        // INT_MIN has no positive counterpart in int, so negating the count would overflow.
        QTest::newRow("lowest count")
            << QByteArray() << QByteArray() << QByteArray("a") << qint64(12) << INT_MIN;
        // Each я takes two bytes in UTF-8, so the extension is 600 bytes long after its dot.
        QTest::newRow("an extension of 300 Cyrillic letters")
            << QByteArray() << QByteArray() << "x." + QString(300, u'я').toUtf8() << qint64(1) << 1;
        QTest::newRow("an extension of 300 bytes that are not UTF-8")
            << QByteArray() << QByteArray() << "x." + QByteArray(300, '\xE9') << qint64(1) << 1;
        // Counted after the dot, the four bytes are numbers 255 to 258, so a cut after 255 bytes
        // falls inside the character. The z also ends the \x80 escape, which would swallow a hex
        // digit.
        QTest::newRow("a four-byte character across the cut")
            << QByteArray() << QByteArray() << "x." + QByteArray(254, 'e') + "\xF0\x9F\x98\x80z" << qint64(1)
            << 1;
        // The same lead byte, but z comes where the fourth byte belongs, so there is no whole
        // character to keep or drop.
        QTest::newRow("a broken sequence across the cut")
            << QByteArray() << QByteArray() << "x." + QByteArray(254, 'e') + "\xF0\x9F\x98z" << qint64(1)
            << 1;
    }
    void newName()
    {
        QFETCH(QByteArray, prefix);
        QFETCH(QByteArray, suffix);
        QFETCH(QByteArray, oldName);
        QFETCH(qint64, number);
        QFETCH(int, digitCount);
        const QString failure = CheckNewName(prefix, suffix, oldName, number, digitCount);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void newNameKeptInputs_data() { addKeptInputs("fuzz_newname"); }
    void newNameKeptInputs()
    {
        QFETCH(QByteArray, input);
        const QString failure = CheckNewNameInput(input);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

// Creates a QCoreApplication only, so the checks run without a display and must not create
// widgets.
QTEST_GUILESS_MAIN(TestFuzzChecks)
#include "test_fuzzchecks.moc"
