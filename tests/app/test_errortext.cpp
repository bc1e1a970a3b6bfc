/*
 * Passes ErrorText one message per data row and compares the whole result, so the rest of the text
 * must come back untouched as well as the ending be right.
 */
#include "ErrorText.h"

#include <QTest>

class TestErrorText : public QObject
{
    Q_OBJECT
private slots:
    void dotRule_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter gets a dot") << "Ошибка"
                                           << "Ошибка.";
        QTest::newRow("digit gets a dot") << "code 5"
                                          << "code 5.";
        // "/" is the character right after "." in code order, so this is the closest ending above
        // the dot that still gets one: "a/" gives "a/.".
        QTest::newRow("slash sorts after the dot") << "a/"
                                                   << "a/.";
        QTest::newRow("dot stays single") << "Готово."
                                          << "Готово.";
        QTest::newRow("exclamation sorts before the dot") << "Стоп!"
                                                          << "Стоп!";
        QTest::newRow("comma sorts before the dot") << "a,"
                                                    << "a,";
        // "-" comes right before ".", the closest ending below it, and stays as it is.
        QTest::newRow("dash sorts before the dot") << "a-"
                                                   << "a-";
        QTest::newRow("space sorts before the dot") << "a "
                                                    << "a ";
        // There is no last character to look at here, and a lone dot must not come out.
        QTest::newRow("empty stays empty") << ""
                                           << "";
    }
    void dotRule()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(ErrorText(message), shown);
    }
};

QTEST_GUILESS_MAIN(TestErrorText)
#include "test_errortext.moc"
