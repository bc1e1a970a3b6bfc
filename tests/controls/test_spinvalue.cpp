/*
 * Runs SpinValue, which turns a text into an optional int, over a table of texts and over numbers
 * written out by Qt. Each row pairs a text with the number expected, held in 64 bits so that one
 * value beyond the range of int can mean that no number may come back. The round trip then goes
 * the other way, from numbers to text and back, and takes in both ends of the int range.
 */
#include "SpinValue.h"

#include <QTest>

#include <climits>

// A sentinel that no row expects, standing for "no number".
static constexpr qint64 NoNumber = qint64(INT_MAX) + 1;

class TestSpinValue : public QObject
{
    Q_OBJECT
private slots:
    void reading_data()
    {
        QTest::addColumn<QString>("text");
        // Wider than int on purpose: NoNumber is 2147483648, which no int can equal, so it can't
        // be mistaken for a real result, INT_MIN and INT_MAX included.
        QTest::addColumn<qint64>("expected");

        QTest::newRow("plain digits") << "12" << qint64(12);
        QTest::newRow("zero") << "0" << qint64(0);
        QTest::newRow("leading zeros") << "0007" << qint64(7);
        QTest::newRow("leading spaces") << "   7" << qint64(7);
        QTest::newRow("plus sign") << "+5" << qint64(5);
        QTest::newRow("minus sign") << "-3" << qint64(-3);
        QTest::newRow("spaces then sign") << "  -3" << qint64(-3);
        QTest::newRow("minus zero") << "-0" << qint64(0);
        QTest::newRow("largest int") << "2147483647" << qint64(2147483647);
        QTest::newRow("smallest int") << "-2147483648" << qint64(INT_MIN);
        QTest::newRow("one past largest") << "2147483648" << NoNumber;
        QTest::newRow("one past smallest") << "-2147483649" << NoNumber;
        QTest::newRow("far too long") << "99999999999999999999999999" << NoNumber;
        // Length alone is no overflow: this text has 201 characters, yet its value is 9.
        QTest::newRow("long run of zeros") << QString(200, u'0') + u'9' << qint64(9);

        QTest::newRow("dollar hex") << "$1F" << qint64(31);
        QTest::newRow("x hex lower") << "x1f" << qint64(31);
        QTest::newRow("X hex") << "X1F" << qint64(31);
        QTest::newRow("0x hex") << "0x10" << qint64(16);
        QTest::newRow("0X hex") << "0X10" << qint64(16);
        QTest::newRow("hex after spaces") << " 0x1F" << qint64(31);
        QTest::newRow("hex mixed case digits") << "$aBcD" << qint64(0xABCD);
        // Eight hex digits are a 32-bit pattern, so values from $80000000 up come out negative. In
        // decimal the same 2147483648 is refused.
        QTest::newRow("hex all ones is -1") << "$FFFFFFFF" << qint64(-1);
        QTest::newRow("hex high bit") << "$80000000" << qint64(INT_MIN);
        QTest::newRow("hex largest int") << "$7FFFFFFF" << qint64(INT_MAX);
        QTest::newRow("negated hex") << "-$10" << qint64(-16);
        // The sign acts on the number the pattern gives: FFFFFFFF is -1, and the minus makes it 1.
        QTest::newRow("negated hex all ones") << "-$FFFFFFFF" << qint64(1);
        QTest::newRow("plus hex") << "+0x10" << qint64(16);
        QTest::newRow("nine hex digits") << "$100000000" << NoNumber;
        QTest::newRow("hex leading zeros") << "$000000001" << qint64(1);
        QTest::newRow("dollar alone") << "$" << NoNumber;
        QTest::newRow("0x alone") << "0x" << NoNumber;
        QTest::newRow("x alone") << "x" << NoNumber;
        QTest::newRow("hex letter beyond f") << "$1G" << NoNumber;
        QTest::newRow("hex letters without prefix") << "1F" << NoNumber;

        QTest::newRow("empty") << "" << NoNumber;
        QTest::newRow("spaces only") << "   " << NoNumber;
        QTest::newRow("sign only") << "-" << NoNumber;
        QTest::newRow("two signs") << "+-5" << NoNumber;
        QTest::newRow("space after sign") << "- 5" << NoNumber;
        QTest::newRow("trailing space") << "12 " << NoNumber;
        QTest::newRow("letters") << "abc" << NoNumber;
        QTest::newRow("digits then letters") << "12abc" << NoNumber;
        QTest::newRow("decimal point") << "1.5" << NoNumber;
        QTest::newRow("decimal comma") << "1,5" << NoNumber;
        QTest::newRow("leading tab") << "\t5" << NoNumber;
        // QChar::isDigit is true for these characters too, so a reader built on it would let them
        // through.
        QTest::newRow("arabic-indic digits") << QString::fromUtf8("\u0661\u0662") << NoNumber;
        QTest::newRow("fullwidth digits") << QString::fromUtf8("\uFF11\uFF12") << NoNumber;
        // Joined from pieces because a plain char literal would end at the NUL and leave just "1".
        QTest::newRow("embedded nul") << QString(QStringLiteral("1")) + QChar(0) + u'2' << NoNumber;
    }
    void reading()
    {
        QFETCH(QString, text);
        QFETCH(qint64, expected);
        const std::optional<int> value = SpinValue(text);
        if (expected == NoNumber) {
            QVERIFY2(!value.has_value(), qPrintable(QString::number(value.value_or(0))));
        } else {
            // Has to come before the dereference: QVERIFY leaves the function when it fails, so an
            // empty optional never reaches the next line.
            QVERIFY(value.has_value());
            QCOMPARE(qint64(*value), expected);
        }
    }

    // Every int written in decimal and in hex reads back as itself.
    void roundTrip()
    {
        const int samples[] = {INT_MIN, INT_MIN + 1, -1000000000, -65536, -1, 0, 1, 42, 1000000000, INT_MAX};
        for (int n : samples) {
            QCOMPARE(SpinValue(QString::number(n)), std::optional<int>(n));
            // The cast keeps the bit pattern of a negative number: -65536 becomes $ffff0000, which
            // must read back as -65536.
            const QString hex = QStringLiteral("$") + QString::number(quint32(n), 16);
            QCOMPARE(SpinValue(hex), std::optional<int>(n));
        }
    }
};

QTEST_GUILESS_MAIN(TestSpinValue)
#include "test_spinvalue.moc"
