/*
 * Pins down how WildcardPattern reads Windows-style file masks, from the expression it builds to
 * the names it accepts. Each data-driven test is a pair: the _data() function fills a table, and
 * Qt Test then runs the slot of the same name once per row, where QFETCH reads the columns back.
 * One table is loaded from a JSON recording, the others are written out here. The remaining checks
 * compare shortcut patterns with longer spellings that go through the general rules, and cover the
 * two extremes of matching nothing and matching everything.
 */
#include "WildcardPattern.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

class TestWildcardPattern : public QObject
{
    Q_OBJECT
private slots:
    // The table recorded on Windows: for every pattern, exactly the names the file search finds.
    void windowsTable_data();
    void windowsTable();

    void expression_data();
    void expression();

    void matching_data();
    void matching();

    void fastKindsAgreeWithGeneralRules_data();
    void fastKindsAgreeWithGeneralRules();

    void emptyPatternsMatchNothing_data();
    void emptyPatternsMatchNothing();
    void everything();
};

void TestWildcardPattern::windowsTable_data()
{
    // Column names and types have to equal those that QFETCH asks for in windowsTable(); a
    // mismatch stops the test at run time, not at compile time.
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("expected");

    QFile file(QFINDTESTDATA("windows-wildcards.json"));
    QVERIFY2(file.open(QIODevice::ReadOnly), "windows-wildcards.json not found");
    const QJsonObject table = QJsonDocument::fromJson(file.readAll()).object();
    QStringList names;
    for (const QJsonValue& name : table.value(u"names").toArray())
        names << name.toString();
    // Broken JSON parses to an empty document, and that to an empty object, so a damaged recording
    // shows up here as an empty list.
    QVERIFY(!names.isEmpty());
    const QJsonArray cases = table.value(u"cases").toArray();
    QVERIFY(!cases.isEmpty());
    // Every row carries the whole name list, so one row checks both the names a pattern must find
    // and those it must leave out.
    for (const QJsonValue& row : cases) {
        const QString pattern = row[u"pattern"].toString();
        QStringList expected;
        for (const QJsonValue& match : row[u"matches"].toArray())
            expected << match.toString();
        // The pattern is an argument and not the format, so a percent sign in it stays literal.
        // The brackets make outer spaces visible in the test log.
        QTest::addRow("[%s]", qPrintable(pattern)) << pattern << names << expected;
    }
}

void TestWildcardPattern::windowsTable()
{
    QFETCH(QString, pattern);
    QFETCH(QStringList, names);
    QFETCH(QStringList, expected);
    const WildcardPattern wildcard(pattern);
    // Hits are gathered in the order of names, so the recorded matches must keep that order too. A
    // missed name and a surplus one both fail the comparison.
    QStringList found;
    for (const QString& name : names) {
        if (wildcard.matches(name))
            found << name;
    }
    QCOMPARE(found, expected);
}

void TestWildcardPattern::expression_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expression");
    // A pattern that is *.* as a whole loses its dot, which lets it find names without one, such
    // as "a" in everything().
    QTest::newRow("all files") << "*.*"
                               << "*";
    // The rule holds inside the pattern as well as at its end. What the changed mark allows is
    // shown by the "?" rows of matching_data().
    QTest::newRow("question marks become DOS question marks") << "a?b?"
                                                              << "a>b>";
    QTest::newRow("dot before a star becomes the DOS dot") << "name.*"
                                                           << "name\"*";
    QTest::newRow("star before a dot becomes the DOS star") << "*.txt"
                                                            << "<.txt";
    // The dot goes but leaves a trace in the star before it: a*. gives a<, while the final star of
    // name.* stays plain.
    QTest::newRow("trailing dot: last star becomes the DOS star") << "a*."
                                                                  << "a<";
    // This pattern ends in a space, not in a dot, and its star stays plain. That is why "*. "
    // finds everything while "*." skips readme.txt.
    QTest::newRow("trailing dots and spaces trimmed") << "*. . "
                                                      << "*";
    QTest::newRow("leading spaces kept") << " a"
                                         << " a";
    QTest::newRow("star runs collapse") << "a**b"
                                        << "a*b";
    // The general spellings in fastKindsAgreeWithGeneralRules_data() rely on typed DOS wildcards
    // passing through unchanged.
    QTest::newRow("typed DOS wildcards stay") << "<>\""
                                              << "<>\"";
    // Folding and the star rule work together here: the letters become lower case and the star
    // before the dot becomes <.
    QTest::newRow("case folded") << "ФОТО*.JPG"
                                 << "фото<.jpg";
}

void TestWildcardPattern::expression()
{
    QFETCH(QString, pattern);
    QFETCH(QString, expression);
    QCOMPARE(WildcardPattern(pattern).expression(), expression);
}

void TestWildcardPattern::matching_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("matches");

    QTest::newRow("extension ignores case") << "*.jpg"
                                            << "PHOTO.JPG" << true;
    // The text after the matched extension counts: .jpg is found inside the name, but .bak is left
    // over, so the name is refused.
    QTest::newRow("extension is the last one") << "*.jpg"
                                               << "photo.jpg.bak" << false;
    QTest::newRow("extension after other dots") << "*.jpg"
                                                << "a.b.jpg" << true;
    QTest::newRow("extension needs its dot") << "*.jpg"
                                             << "photojpg" << false;
    QTest::newRow("extension alone") << "*.jpg"
                                     << ".jpg" << true;
    QTest::newRow("longer extension") << "*.jp"
                                      << "a.jpg" << false;
    QTest::newRow("Cyrillic ignores case") << "фото*"
                                           << "ФОТО.JPG" << true;
    QTest::newRow("Cyrillic capital pattern") << "*.ТХТ"
                                              << "отчёт.тхт" << true;
    QTest::newRow("Cyrillic differs") << "фото*"
                                      << "ФАТО.JPG" << false;
    // By Unicode's context rule a capital sigma ending a word lower-cases to ς, but in *Σ no
    // letter precedes it, which would give σ. Case folding maps both forms to σ, so pattern and
    // name agree.
    QTest::newRow("Greek final sigma folds") << "*Σ"
                                             << "ΟΔΟΣ" << true;
    QTest::newRow("prefix") << "img_*"
                            << "IMG_0001.jpg" << true;
    QTest::newRow("prefix too long") << "img_0001x*"
                                     << "IMG_0001" << false;
    // The DOS dot in name"* also matches at the end of a name, so no real dot is needed.
    QTest::newRow("name.* finds the bare name") << "name.*"
                                                << "name" << true;
    QTest::newRow("name.* finds an extension") << "name.*"
                                               << "NAME.txt" << true;
    QTest::newRow("*. finds names without a dot") << "*."
                                                  << "README" << true;
    QTest::newRow("*. skips names with a dot") << "*."
                                               << "readme.txt" << false;
    // At the end of the name a DOS question mark may match nothing: the first takes "a", the
    // second takes none. With "abc" two marks leave the "c" over.
    QTest::newRow("?? before the end may be one") << "??"
                                                  << "a" << true;
    QTest::newRow("?? cannot be three") << "??"
                                        << "abc" << false;
    QTest::newRow("? before a dot may be none") << "a?.txt"
                                                << "a.txt" << true;
    // Away from a dot or the end the mark must take one character. Here it takes the "c", and
    // nothing is left for the pattern's own c.
    QTest::newRow("? is one character inside") << "a?c"
                                               << "ac" << false;
    // The emoji fills two UTF-16 units of the QString, yet one question mark has to take both.
    QTest::newRow("? is one code point") << "a?b" << QString::fromUcs4(U"a\U0001F600b") << true;
    QTest::newRow("star in the middle") << "a*z.txt"
                                        << "abcz.txt" << true;
    QTest::newRow("supplementary literal")
        << QString::fromUcs4(U"\U0001F600*") << QString::fromUcs4(U"\U0001F600.png") << true;
    QTest::newRow("supplementary extension")
        << QString::fromUcs4(U"*.\U0001F600") << QString::fromUcs4(U"a.\U0001F600") << true;
    // U+FFFD often marks a decoding error, but in a name it must count as an ordinary character.
    QTest::newRow("replacement character is a character") << "a?" << QStringLiteral("a\uFFFD") << true;
    QTest::newRow("plain name") << "report.doc"
                                << "Report.DOC" << true;
    QTest::newRow("plain name differs") << "report.doc"
                                        << "report.docx" << false;
}

void TestWildcardPattern::matching()
{
    QFETCH(QString, pattern);
    QFETCH(QString, name);
    QFETCH(bool, matches);
    QCOMPARE(WildcardPattern(pattern).matches(name), matches);
}

// "*.ext" and "abc*" take shortcuts; the same patterns written so that they take the general
// rules ("*.ext" with a star pair collapses, so a "<" typed twice is used instead) must agree.
void TestWildcardPattern::fastKindsAgreeWithGeneralRules_data()
{
    QTest::addColumn<QString>("fast");
    QTest::addColumn<QString>("general");
    QTest::newRow("extension") << "*.jpg"
                               << "<<.jpg";
    QTest::newRow("Cyrillic extension") << "*.тхт"
                                        << "<<.тхт";
    // The star pair collapses to one, giving img*<, the same form as the last row. The extra <
    // keeps the pattern from being a plain prefix.
    QTest::newRow("prefix") << "img*"
                            << "img**<";
    QTest::newRow("prefix with a dot") << "a.b*"
                                       << "a.b*<";
}

void TestWildcardPattern::fastKindsAgreeWithGeneralRules()
{
    QFETCH(QString, fast);
    QFETCH(QString, general);
    const WildcardPattern a(fast);
    const WildcardPattern b(general);
    // Picked for edges: no dot, a leading dot, a trailing dot, two dots in a row, an extension
    // that occurs twice, and the empty name.
    const QStringList names = {"img.jpg", "IMG.JPG", "a.b.jpg", "jpg",    ".jpg",     "x.jpg.y",   "imgfoo",
                               "im",      "a.b",     "A.Bc",    "a.bjpg", "",         "отчёт.ТХТ", "x.тхт2",
                               "a.b.c.d", "img.",    "a..jpg",  "j.pg",   "a.jpgjpg", "IMG"};
    // Only agreement is tested, so both patterns could be wrong together; matching_data() holds
    // the right answers.
    for (const QString& name : names)
        QVERIFY2(a.matches(name) == b.matches(name), qPrintable(name));
}

void TestWildcardPattern::emptyPatternsMatchNothing_data()
{
    QTest::addColumn<QString>("pattern");
    // Trimming trailing dots and spaces leaves nothing of these patterns, and an empty pattern
    // must not turn into "all files".
    QTest::newRow("empty") << "";
    QTest::newRow("dot") << ".";
    QTest::newRow("two dots") << "..";
    QTest::newRow("spaces") << "   ";
    QTest::newRow("dots and spaces") << ". .";
}

void TestWildcardPattern::emptyPatternsMatchNothing()
{
    QFETCH(QString, pattern);
    const WildcardPattern wildcard(pattern);
    QVERIFY(wildcard.matchesNothing());
    QVERIFY(!wildcard.matchesEverything());
    for (const QString name : {"a", ".", "..", " ", "a.b"})
        QVERIFY(!wildcard.matches(name));
}

void TestWildcardPattern::everything()
{
    for (const QString pattern : {"*", "*.*", "**", "*. "}) {
        const WildcardPattern wildcard(pattern);
        QVERIFY2(wildcard.matchesEverything(), qPrintable(pattern));
        for (const QString name : {"a", ".hidden", "a.b.c", "без расширения"})
            QVERIFY(wildcard.matches(name));
    }
    // The special case covers *.* only as the whole pattern, so a longer one containing it must
    // not be reported as matching everything.
    QVERIFY(!WildcardPattern("*.*.*").matchesEverything());
}

QTEST_GUILESS_MAIN(TestWildcardPattern)
#include "test_wildcardpattern.moc"
