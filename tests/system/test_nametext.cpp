#include "NameDecoder.h"
#include "NameText.h"

#include <QTest>

#include <optional>

// A name's bytes as text: the one decoder that the list, the preview, the batch's messages and the
// folder tree show names by.
class TestNameText : public QObject
{
    Q_OBJECT

private slots:
    void decoded_data();
    void decoded();
    void oneDecoderForManyNames();
    void typedTextBecomesItsBytes();
};

void TestNameText::decoded_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("utf8");

    QTest::newRow("plain ASCII") << QByteArray("a.txt") << QStringLiteral("a.txt") << true;
    QTest::newRow("Cyrillic, two bytes a letter")
        << QByteArray("\xd0\xbe\xd1\x82\xd1\x87\xd1\x91\xd1\x82.txt") << QStringLiteral("отчёт.txt") << true;
    QTest::newRow("three bytes a character")
        << QByteArray("\xe6\x97\xa5.jpg") << QStringLiteral("日.jpg") << true;
    QTest::newRow("a character beyond the basic plane")
        << QByteArray("\xf0\x9f\x98\x80.png") << QStringLiteral("\U0001F600.png") << true;
    QTest::newRow("a byte order mark at the start is part of the name")
        << QByteArray("\xef\xbb\xbf"
                      "1.txt")
        << QStringLiteral("\uFEFF1.txt") << true;
    QTest::newRow("a name that is only a byte order mark")
        << QByteArray("\xef\xbb\xbf") << QStringLiteral("\uFEFF") << true;
    QTest::newRow("two byte order marks")
        << QByteArray("\xef\xbb\xbf\xef\xbb\xbf") << QStringLiteral("\uFEFF\uFEFF") << true;
    QTest::newRow("a byte order mark inside") << QByteArray("a\xef\xbb\xbf"
                                                            "b")
                                              << QStringLiteral("a\uFEFFb") << true;
    // These go through Qt's decoder, which drops a leading mark unless told not to.
    QTest::newRow("a byte order mark before a character beyond the basic plane")
        << QByteArray("\xef\xbb\xbf\xf0\x9f\x98\x80") << QStringLiteral("\uFEFF\U0001F600") << true;
    QTest::newRow("a byte order mark before a byte that is not UTF-8")
        << QByteArray("\xef\xbb\xbf\xff") << QStringLiteral("\uFEFF\uFFFD") << false;
    QTest::newRow("Latin-1 bytes") << QByteArray("caf\xe9.txt") << QStringLiteral("caf\uFFFD.txt") << false;
    QTest::newRow("a character cut at the end") << QByteArray("a\xd0") << QStringLiteral("a\uFFFD") << false;
    QTest::newRow("a character cut before another") << QByteArray("\xe6\x97"
                                                                  "b")
                                                    << QStringLiteral("\uFFFD\uFFFDb") << false;
    QTest::newRow("a longer form of a shorter character")
        << QByteArray("\xc0\xaf.txt") << QStringLiteral("\uFFFD\uFFFD.txt") << false;
    QTest::newRow("an encoded surrogate")
        << QByteArray("\xed\xa0\x80") << QStringLiteral("\uFFFD\uFFFD\uFFFD") << false;
    QTest::newRow("a lone continuation byte") << QByteArray("\x80"
                                                            "a")
                                              << QStringLiteral("\uFFFD"
                                                                "a")
                                              << false;
}

// Shown text for every name; the exact text, for comparing, only for names that are UTF-8.
void TestNameText::decoded()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(bool, utf8);

    QCOMPARE(NameText(bytes), text);
    const std::optional<QString> exact = DecodedName(bytes);
    QCOMPARE(exact.has_value(), utf8);
    if (utf8) {
        QCOMPARE(*exact, text);
        // What is renamed is the bytes: for a UTF-8 name, the text leads back to them.
        QCOMPARE(NameBytes(text), bytes);
    }
}

// A folder's names go through one decoder, one after the other: neither a failure nor a mark at the
// start of one name changes the next.
void TestNameText::oneDecoderForManyNames()
{
    const QList<QPair<QByteArray, QString>> names{
        {"\xef\xbb\xbf\xff", QStringLiteral("\uFEFF\uFFFD")},
        {"\xef\xbb\xbf"
         "a",
         QStringLiteral("\uFEFF"
                        "a")},
        {"\xef\xbb\xbf\xf0\x9f\x98\x80", QStringLiteral("\uFEFF\U0001F600")},
        {"\xef\xbb\xbf\xf0\x9f\x98\x80", QStringLiteral("\uFEFF\U0001F600")},
        {"a\xd0", QStringLiteral("a\uFFFD")},
        {"\xd0", QStringLiteral("\uFFFD")},
        {"b", QStringLiteral("b")},
    };
    const QList<bool> invalid{true, false, false, false, true, true, false};
    NameDecoder decoder;
    for (qsizetype i = 0; i < names.size(); ++i) {
        QCOMPARE(decoder.decode(names[i].first).toString(), names[i].second);
        QCOMPARE(decoder.lastWasInvalid(), invalid[i]);
    }
}

void TestNameText::typedTextBecomesItsBytes()
{
    QCOMPARE(NameBytes(QStringLiteral("фото_1.jpg")), QByteArray("\xd1\x84\xd0\xbe\xd1\x82\xd0\xbe_1.jpg"));
    QCOMPARE(NameBytes(QStringLiteral("\uFEFF1.txt")), QByteArray("\xef\xbb\xbf"
                                                                  "1.txt"));
    QCOMPARE(NameBytes(QString()), QByteArray());
}

QTEST_GUILESS_MAIN(TestNameText)
#include "test_nametext.moc"
