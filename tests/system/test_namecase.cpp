/*
 * Feeds tables of raw byte names to SameInAnyCase, CaseKeysOf and OtherCaseSpelling. The _data
 * slots fill rows that Qt Test hands, one row a run, to the slot of the same name without the
 * suffix, so column names and types must match between the two. The comparison is checked in a
 * strict and a loose mode, and the loose answer is checked again through the lookup keys, which
 * holds direct comparison and key lookup to one result.
 */
#include "NameCase.h"

#include <QTest>

#include <optional>

// When two spellings are one name in any case: the one rule of the batch's renames and of the
// preview of them.
class TestNameCase : public QObject
{
    Q_OBJECT

private slots:
    void sameInAnyCase_data();
    void sameInAnyCase();
    void otherCaseSpelling_data();
    void otherCaseSpelling();
};

void TestNameCase::sameInAnyCase_data()
{
    QTest::addColumn<QByteArray>("a");
    QTest::addColumn<QByteArray>("b");
    QTest::addColumn<bool>("strictly");
    // The strict answer is for a third argument of false, the loose one for true. A row with false
    // and true is a pair that only the loose rule joins.
    QTest::addColumn<bool>("loosely");

    QTest::newRow("ASCII in another case")
        << QByteArray("IMG1.JPG") << QByteArray("img1.jpg") << true << true;
    QTest::newRow("ASCII, other letters") << QByteArray("a.txt") << QByteArray("b.txt") << false << false;
    // One name is the start of the other, so a comparison that stopped at the shorter length would
    // wrongly match.
    QTest::newRow("ASCII, one name longer") << QByteArray("a.txt") << QByteArray("a.txt~") << false << false;
    QTest::newRow("Cyrillic in another case")
        << QByteArray("\xd0\xbe\xd1\x82\xd1\x87\xd1\x91\xd1\x82")
        << QByteArray("\xd0\x9e\xd0\xa2\xd0\xa7\xd0\x81\xd0\xa2") << true << true;
    // The mark is a character of the name: a file system that ignores case still tells these apart.
    QTest::newRow("a byte order mark at the start") << QByteArray("\xef\xbb\xbf"
                                                                  "1.txt")
                                                    << QByteArray("1.txt") << false << false;
    QTest::newRow("a byte order mark at the start of both, in another case") << QByteArray("\xef\xbb\xbf"
                                                                                           "a.txt")
                                                                             << QByteArray("\xef\xbb\xbf"
                                                                                           "A.TXT")
                                                                             << true << true;
    // Upper case makes them one, case folding does not: some file systems hold both.
    QTest::newRow("sharp s and its upper case") << QByteArray("stra\xc3\x9f"
                                                              "e")
                                                << QByteArray("STRASSE") << false << true;
    // Dotless i and i share the upper case I, but case folding leaves the dotless one as it is.
    QTest::newRow("dotless i and i") << QByteArray("\xc4\xb1.txt") << QByteArray("i.txt") << false << true;
    // The names differ only in the case of ASCII letters, yet the lone byte \xe9 makes them
    // invalid UTF-8, and then no case is ignored.
    QTest::newRow("bytes that are not UTF-8, in another case")
        << QByteArray("caf\xe9.TXT") << QByteArray("caf\xe9.txt") << false << false;
    QTest::newRow("a Latin-1 name and its UTF-8 spelling")
        << QByteArray("caf\xe9") << QByteArray("caf\xc3\xa9") << false << false;
}

void TestNameCase::sameInAnyCase()
{
    QFETCH(QByteArray, a);
    QFETCH(QByteArray, b);
    QFETCH(bool, strictly);
    QFETCH(bool, loosely);

    QCOMPARE(SameInAnyCase(a, b, false), strictly);
    // The strict rule must not depend on the order of its arguments.
    QCOMPARE(SameInAnyCase(b, a, false), strictly);
    QCOMPARE(SameInAnyCase(a, b, true), loosely);
    // The keys the preview looks names up by say the same as the rule.
    const std::optional<CaseKeys> keysA = CaseKeysOf(a);
    const std::optional<CaseKeys> keysB = CaseKeysOf(b);
    // One equal key is enough: sharp s matches by its upper key alone. A name without keys matches
    // nothing here, not even itself.
    const bool byKeys = keysA && keysB && (keysA->folded == keysB->folded || keysA->upper == keysB->upper);
    QCOMPARE(byKeys, loosely);
}

void TestNameCase::otherCaseSpelling_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<std::optional<QByteArray>>("other");

    QTest::newRow("lower case becomes upper") << QByteArray("a.txt") << std::optional<QByteArray>("A.TXT");
    // Upper case is preferred, and lower case is the answer when the name is in upper case
    // already.
    QTest::newRow("upper case becomes lower")
        << QByteArray("IMG.JPG") << std::optional<QByteArray>("img.jpg");
    QTest::newRow("mixed case becomes upper") << QByteArray("Ab") << std::optional<QByteArray>("AB");
    QTest::newRow("Cyrillic") << QByteArray("\xd1\x84") << std::optional<QByteArray>("\xd0\xa4");
    QTest::newRow("a byte order mark stays") << QByteArray("\xef\xbb\xbf"
                                                           "a")
                                             << std::optional<QByteArray>("\xef\xbb\xbf"
                                                                          "A");
    // No other spelling is an empty optional, not the name handed back.
    QTest::newRow("no letters") << QByteArray("123_") << std::optional<QByteArray>();
    // One bad byte rules out the whole name, even though its letter a has an upper case.
    QTest::newRow("not UTF-8") << QByteArray("a\xff") << std::optional<QByteArray>();
}

void TestNameCase::otherCaseSpelling()
{
    QFETCH(QByteArray, name);
    QFETCH(std::optional<QByteArray>, other);
    QCOMPARE(OtherCaseSpelling(name), other);
}

// The guiless main creates a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestNameCase)
#include "test_namecase.moc"
