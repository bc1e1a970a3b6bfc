#include "FileNameOrder.h"

#include <QCollator>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>

namespace {

QCollator referenceCollator(const QLocale& locale)
{
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(false);
    return collator;
}

int sign(int value)
{
    return (value > 0) - (value < 0);
}

FileName nameOf(const QByteArray& bytes)
{
    return FileName(bytes);
}

FileName nameOf(const QString& text)
{
    return FileName(text.toUtf8());
}

// The list's order spelled out the slow way: the collator, then the bytes.
QList<FileName> sortedByReference(QList<FileName> names, const QLocale& locale)
{
    const QCollator collator = referenceCollator(locale);
    std::sort(names.begin(), names.end(), [&](const FileName& a, const FileName& b) {
        if (const int c = collator.compare(a.text(), b.text()))
            return c < 0;
        return a.bytes() < b.bytes();
    });
    return names;
}

QByteArrayList bytesOf(const QList<FileName>& names)
{
    QByteArrayList list;
    for (const FileName& name : names)
        list << name.bytes();
    return list;
}

// Rows of the locales whose collation is without contractions among ASCII characters.
void addLocaleRows()
{
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("English") << QLocale(QLocale::English);
    QTest::newRow("Russian") << QLocale(QLocale::Russian, QLocale::Russia);
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany);
}

// ASCII texts that stress the rank table: punctuation, digits, both cases, control characters
// (most of which the collation ignores), and runs that share long beginnings so that comparisons
// go past the first sixteen characters.
QByteArray randomAsciiName(QRandomGenerator& random)
{
    static const QByteArray common = "Holiday_2023-08-";
    static const QByteArray alphabet = "aAbBzZyY019 _-.,;!'()[]{}@&#%+=~$^`\t\x01\x1f\x7f";
    QByteArray name;
    if (random.bounded(3) == 0)
        name = common.left(random.bounded(common.size() + 1));
    const int length = 1 + random.bounded(20);
    for (int i = 0; i < length; ++i) {
        if (random.bounded(10) == 0)
            name += char(1 + random.bounded(127));
        else
            name += alphabet[random.bounded(alphabet.size())];
    }
    return name;
}

// Names as a Russian user's folder holds them: Cyrillic with ё and й, Latin with and without
// diacritics, digits, spaces, brackets and the signs of office documents, in both cases; now and
// then a character that the weight table leaves to the collator (an emoji, a combining mark, a
// Chinese character, a noncharacter, the middle dot of Catalan "l·l") or that the collation
// ignores (a soft hyphen, a zero-width space, a control character). Runs that share long
// beginnings make comparisons go past the first sixteen bytes of weights.
QString randomUserName(QRandomGenerator& random)
{
    static const QString letters = QStringLiteral("абвгдеёжзийклмнопрстуфхцчшщъыьэюя"
                                                  "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"
                                                  "aAbBeEzZéÉèüÜßłŁçñÅåøœæ");
    static const QString signs = QStringLiteral("0123456789 _-.,()[]№«»—–'!&+");
    static const QStringList rare{
        QStringLiteral("🎉"), QStringLiteral("😀"),   QStringLiteral("東京"), QStringLiteral("写真"),
        QStringLiteral("é"), QStringLiteral("ё"),   QStringLiteral("l·l"),  QStringLiteral("﷑"),
        QStringLiteral("­"), QStringLiteral("​"), QStringLiteral(""),    QStringLiteral("́"),
    };
    static const QStringList beginnings{QStringLiteral("Отчёт за март 2024 ("),
                                        QStringLiteral("IMG_20240612_1030"),
                                        QStringLiteral("Договор №15 от 12.03.2024")};
    QString name;
    if (random.bounded(3) == 0) {
        const QString& beginning = beginnings[random.bounded(int(beginnings.size()))];
        name = beginning.left(random.bounded(int(beginning.size()) + 1));
    }
    const int length = 1 + random.bounded(20);
    for (int i = 0; i < length; ++i) {
        const int kind = random.bounded(100);
        if (kind < 2)
            name += rare[random.bounded(int(rare.size()))];
        else if (kind < 70)
            name += letters[random.bounded(int(letters.size()))];
        else
            name += signs[random.bounded(int(signs.size()))];
    }
    return name;
}

} // namespace

class TestFileNameOrder : public QObject
{
    Q_OBJECT
private slots:
    void compareText_data();
    void compareText();
    void theCLocaleSortsLikeEnglish();
    void asciiShortcutIsUsedWhereItHolds_data();
    void asciiShortcutIsUsedWhereItHolds();
    void contractionsOfTheLocaleAreKept();
    void asciiShortcutAgreesWithTheCollator_data();
    void asciiShortcutAgreesWithTheCollator();
    void sortAgreesWithTheCollator_data();
    void sortAgreesWithTheCollator();
    void sortDoesNotDependOnTheOrderOfArrival();
    void compareBreaksTiesByBytes();
    void usersAlphabetsAreInTheTable_data();
    void usersAlphabetsAreInTheTable();
    void charactersLeftToTheCollator_data();
    void charactersLeftToTheCollator();
    void tiesOfCaseAccentsAndIgnoredCharacters_data();
    void tiesOfCaseAccentsAndIgnoredCharacters();
    void usersNamesCompareAsTheCollatorSays_data();
    void usersNamesCompareAsTheCollatorSays();
    void usersNamesSortAsTheCollatorSays_data();
    void usersNamesSortAsTheCollatorSays();
};

void TestFileNameOrder::compareText_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("expected");
    const QLocale english(QLocale::English);
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    QTest::newRow("not numeric") << english << "f10"
                                 << "f2" << -1;
    QTest::newRow("case ignored") << english << "README.TXT"
                                  << "readme.txt" << 0;
    QTest::newRow("case ignored, then letters") << english << "apple"
                                                << "Banana" << -1;
    QTest::newRow("punctuation before digits") << english << "a_1"
                                               << "a1" << -1;
    QTest::newRow("digits before letters") << english << "9"
                                           << "a" << -1;
    QTest::newRow("shorter first") << english << "abc"
                                   << "abcd" << -1;
    QTest::newRow("Cyrillic alphabetical") << english << "жук"
                                           << "яма" << -1;
    QTest::newRow("Cyrillic case ignored") << english << "ФОТО"
                                           << "фото" << 0;
    QTest::newRow("yo after ye") << russian << "ёж"
                                 << "еж" << 1;
    QTest::newRow("yo before zhe") << russian << "ёж"
                                   << "жук" << -1;
    QTest::newRow("Latin before Cyrillic in English") << english << "zoo"
                                                      << "арка" << -1;
    QTest::newRow("Cyrillic before Latin in Russian") << russian << "zoo"
                                                      << "арка" << 1;
    QTest::newRow("accent after plain") << english << "cafe"
                                        << "café" << -1;
}

void TestFileNameOrder::compareText()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, expected);
    const FileNameOrder order(locale);
    QCOMPARE(order.compareText(a, b), expected);
    QCOMPARE(order.compareText(b, a), -expected);
    QCOMPARE(sign(referenceCollator(locale).compare(a, b)), expected);
}

void TestFileNameOrder::theCLocaleSortsLikeEnglish()
{
    const FileNameOrder order(QLocale::c());
    QCOMPARE(order.locale().language(), QLocale::English);
    QCOMPARE(order.compareText(u"a", u"B"), -1);
    QCOMPARE(order.compareText(u"A", u"a"), 0);
    QCOMPARE(order.compareText(u"Ель", u"жук"), -1);
    QCOMPARE(order.compareText(u"яма", u"Ёж"), 1);
}

void TestFileNameOrder::asciiShortcutIsUsedWhereItHolds_data()
{
    addLocaleRows();
}

void TestFileNameOrder::asciiShortcutIsUsedWhereItHolds()
{
    QFETCH(QLocale, locale);
    QVERIFY(FileNameOrder(locale).hasAsciiShortcut());
}

// Czech sorts "ch" as one letter after "h": a table of single characters cannot say that.
void TestFileNameOrder::contractionsOfTheLocaleAreKept()
{
    const QLocale czech(QLocale::Czech, QLocale::CzechRepublic);
    const FileNameOrder order(czech);
    QVERIFY(!order.hasAsciiShortcut());
    QCOMPARE(order.compareText(u"chata", u"hrad"), 1);
    QList<FileName> names{nameOf(QByteArray("chata")), nameOf(QByteArray("hrad")),
                          nameOf(QByteArray("cesta")), nameOf(QByteArray("ilustrace"))};
    order.sort(names);
    QCOMPARE(bytesOf(names), (QByteArrayList{"cesta", "hrad", "chata", "ilustrace"}));
}

void TestFileNameOrder::asciiShortcutAgreesWithTheCollator_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("English") << QLocale(QLocale::English);
    QTest::newRow("Russian") << QLocale(QLocale::Russian, QLocale::Russia);
}

void TestFileNameOrder::asciiShortcutAgreesWithTheCollator()
{
    QFETCH(QLocale, locale);
    const FileNameOrder order(locale);
    QVERIFY(order.hasAsciiShortcut());
    const QCollator collator = referenceCollator(locale);
    QRandomGenerator random(7);
    for (int i = 0; i < 100000; ++i) {
        const QString a = QString::fromLatin1(randomAsciiName(random));
        const QString b = QString::fromLatin1(randomAsciiName(random));
        const int expected = sign(collator.compare(a, b));
        if (order.compareText(a, b) != expected)
            QFAIL(qPrintable(QStringLiteral("[%1] and [%2]: %3 expected")
                                 .arg(QString::fromLatin1(a.toLatin1().toHex(' ')),
                                      QString::fromLatin1(b.toLatin1().toHex(' ')))
                                 .arg(expected)));
    }
}

void TestFileNameOrder::sortAgreesWithTheCollator_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<int>("nonAsciiEvery"); // every n-th name is not plain ASCII; 0: none
    QTest::addColumn<int>("count");
    QTest::newRow("English, ASCII") << QLocale(QLocale::English) << 0 << 5000;
    QTest::newRow("English, mixed") << QLocale(QLocale::English) << 3 << 5000;
    QTest::newRow("English, mostly Cyrillic") << QLocale(QLocale::English) << 1 << 5000;
    QTest::newRow("Russian, mixed") << QLocale(QLocale::Russian, QLocale::Russia) << 4 << 5000;
    QTest::newRow("Czech, mixed") << QLocale(QLocale::Czech, QLocale::CzechRepublic) << 5 << 5000;
    // Past the size from which names are sorted and made on two threads.
    QTest::newRow("Russian, mixed, many") << QLocale(QLocale::Russian, QLocale::Russia) << 4 << 30000;
}

void TestFileNameOrder::sortAgreesWithTheCollator()
{
    QFETCH(QLocale, locale);
    QFETCH(int, nonAsciiEvery);
    QFETCH(int, count);
    static const QStringList cyrillic{"Ёлка", "ель", "Жук", "арка", "АРКА", "яма", "ёж", "еж"};
    QRandomGenerator random(11);
    QList<FileName> names;
    for (int i = 0; i < count; ++i) {
        QByteArray bytes = randomAsciiName(random);
        if (nonAsciiEvery && i % nonAsciiEvery == 0) {
            if (random.bounded(5) == 0)
                bytes += "\xff\xfe"; // not UTF-8: shown with replacement characters
            else
                bytes = (cyrillic[random.bounded(cyrillic.size())] + QString::fromLatin1(bytes)).toUtf8();
        }
        names << nameOf(bytes);
        if (random.bounded(50) == 0)
            names << nameOf(bytes); // a name found by two patterns
        if (random.bounded(50) == 0)
            names << nameOf(bytes.toUpper());
    }
    const QList<FileName> expected = sortedByReference(names, locale);
    FileNameOrder(locale).sort(names);
    QCOMPARE(bytesOf(names), bytesOf(expected));
    for (qsizetype i = 0; i < names.size(); ++i)
        QCOMPARE(names[i].text(), expected[i].text());
}

void TestFileNameOrder::sortDoesNotDependOnTheOrderOfArrival()
{
    const FileNameOrder order{QLocale(QLocale::English)};
    QList<FileName> names{nameOf(QByteArray("b")), nameOf(QByteArray("B")),    nameOf(QByteArray("a")),
                          nameOf(QByteArray("A")), nameOf(QString("ä")),       nameOf(QByteArray("a\x01")),
                          nameOf(QString("Ä")),    nameOf(QByteArray("\xff")), nameOf(QByteArray("\xfe"))};
    QList<FileName> reversed(names.rbegin(), names.rend());
    order.sort(names);
    order.sort(reversed);
    QCOMPARE(bytesOf(names), bytesOf(reversed));
    QCOMPARE(bytesOf(names).mid(0, 3), (QByteArrayList{"A", "a", "a\x01"}));
}

void TestFileNameOrder::compareBreaksTiesByBytes()
{
    const FileNameOrder order{QLocale(QLocale::English)};
    QCOMPARE(order.compare(nameOf(QByteArray("A")), nameOf(QByteArray("a"))), -1);
    QCOMPARE(order.compare(nameOf(QByteArray("a")), nameOf(QByteArray("A"))), 1);
    QCOMPARE(order.compare(nameOf(QByteArray("b")), nameOf(QByteArray("A"))), 1);
    QCOMPARE(order.compare(nameOf(QByteArray("x")), nameOf(QByteArray("x"))), 0);
    // Two undecodable names show alike but stay apart.
    QCOMPARE(order.compare(nameOf(QByteArray("\xfe")), nameOf(QByteArray("\xff"))), -1);
}

void TestFileNameOrder::usersAlphabetsAreInTheTable_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    const QLocale english(QLocale::English);
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    for (const QLocale& locale : {english, russian}) {
        const QByteArray language = QLocale::languageToCode(locale.language()).toLatin1();
        QTest::newRow((language + ", the Russian alphabet").constData())
            << locale
            << QStringLiteral("абвгдеёжзийклмнопрстуфхцчшщъыьэюя АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ");
        QTest::newRow((language + ", a document").constData())
            << locale << QStringLiteral("Отчёт за март 2024 (2).docx");
        QTest::newRow((language + ", office signs").constData())
            << locale << QStringLiteral("Договор №15 «Ёлка» — копия.pdf");
        QTest::newRow((language + ", Latin with diacritics").constData())
            << locale << QStringLiteral("Café Müller Straße Łódź Ångström naïve");
        QTest::newRow((language + ", a camera's name").constData())
            << locale << QStringLiteral("IMG_20240612_103000.jpg");
    }
}

// The names a Russian user has are compared by the table, not by the collator, in English (the C
// locale's order) and in Russian.
void TestFileNameOrder::usersAlphabetsAreInTheTable()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    QVERIFY(FileNameOrder(locale).comparesByTable(text));
}

void TestFileNameOrder::charactersLeftToTheCollator_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("other");
    const QLocale english(QLocale::English);
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    const QLocale czech(QLocale::Czech, QLocale::CzechRepublic);
    QTest::newRow("emoji") << english << QStringLiteral("🎉 праздник") << QStringLiteral("праздник");
    QTest::newRow("a combining accent, which normalization may move")
        << english << QStringLiteral("ẹ́") << QStringLiteral("ẹ́");
    QTest::newRow("a decomposed yo") << russian << QStringLiteral("ёлка") << QStringLiteral("ёлка");
    QTest::newRow("the middle dot of Catalan l·l")
        << english << QStringLiteral("l·l") << QStringLiteral("ll");
    QTest::newRow("a Thai vowel before its consonant")
        << english << QStringLiteral("เก") << QStringLiteral("กเ");
    QTest::newRow("a noncharacter") << english << QStringLiteral("a﷑b") << QStringLiteral("ab");
    QTest::newRow("Czech ch, a letter of its own")
        << czech << QStringLiteral("chata") << QStringLiteral("hrad");
    QTest::newRow("Canadian French, accents weighed from the end")
        << QLocale(QLocale::French, QLocale::Canada) << QStringLiteral("éè") << QStringLiteral("èé");
}

// A text holding a character that the table cannot weigh alone goes to the collator, and the
// comparison is still the collator's.
void TestFileNameOrder::charactersLeftToTheCollator()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    QFETCH(QString, other);
    const FileNameOrder order(locale);
    QVERIFY(!order.comparesByTable(text));
    const int expected = sign(referenceCollator(locale).compare(text, other));
    QCOMPARE(order.compareText(text, other), expected);
    QCOMPARE(order.compareText(other, text), -expected);
    QList<FileName> names{nameOf(text), nameOf(other), nameOf(text.toUpper()), nameOf(QStringLiteral("zz")),
                          nameOf(QStringLiteral("жук"))};
    const QList<FileName> expectedOrder = sortedByReference(names, locale);
    order.sort(names);
    QCOMPARE(bytesOf(names), bytesOf(expectedOrder));
}

void TestFileNameOrder::tiesOfCaseAccentsAndIgnoredCharacters_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("expected");
    const QLocale english(QLocale::English);
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    QTest::newRow("yo in both cases") << russian << QStringLiteral("ёлка") << QStringLiteral("ЁЛКА") << 0;
    QTest::newRow("ye before yo") << russian << QStringLiteral("Елка") << QStringLiteral("ёлка") << -1;
    QTest::newRow("yo before ye-zhe") << english << QStringLiteral("ёлка") << QStringLiteral("ежик") << 1;
    QTest::newRow("short i apart from i") << russian << QStringLiteral("йод") << QStringLiteral("иод") << 1;
    QTest::newRow("accent in both cases") << english << QStringLiteral("CAFÉ") << QStringLiteral("café") << 0;
    QTest::newRow("accent decides only at the end")
        << english << QStringLiteral("café a") << QStringLiteral("cafe b") << -1;
    QTest::newRow("soft hyphen ignored") << english << QStringLiteral("ab­c") << QStringLiteral("abc") << 0;
    QTest::newRow("zero-width space ignored")
        << russian << QStringLiteral("фото​1") << QStringLiteral("ФОТО1") << 0;
    QTest::newRow("sharp s as ss, then apart")
        << english << QStringLiteral("straße") << QStringLiteral("strasse") << 1;
    QTest::newRow("numero sign as No") << russian << QStringLiteral("№5") << QStringLiteral("No5") << 0;
}

// Texts that differ only in what the first level does not see: the table compares them as the
// collator does, and the sorted list breaks their ties by the bytes.
void TestFileNameOrder::tiesOfCaseAccentsAndIgnoredCharacters()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, expected);
    const FileNameOrder order(locale);
    QVERIFY(order.comparesByTable(a));
    QVERIFY(order.comparesByTable(b));
    QCOMPARE(sign(referenceCollator(locale).compare(a, b)), expected);
    QCOMPARE(order.compareText(a, b), expected);
    QCOMPARE(order.compareText(b, a), -expected);
    QList<FileName> names{nameOf(b), nameOf(a), nameOf(a.toUpper()), nameOf(b.toLower())};
    const QList<FileName> expectedOrder = sortedByReference(names, locale);
    order.sort(names);
    QCOMPARE(bytesOf(names), bytesOf(expectedOrder));
}

void TestFileNameOrder::usersNamesCompareAsTheCollatorSays_data()
{
    addLocaleRows();
}

void TestFileNameOrder::usersNamesCompareAsTheCollatorSays()
{
    QFETCH(QLocale, locale);
    const FileNameOrder order(locale);
    const QCollator collator = referenceCollator(locale);
    QRandomGenerator random(23);
    int byTable = 0;
    for (int i = 0; i < 50000; ++i) {
        const QString a = randomUserName(random);
        const QString b = random.bounded(4) == 0 ? a.toUpper() : randomUserName(random);
        byTable += order.comparesByTable(a) && order.comparesByTable(b);
        const int expected = sign(collator.compare(a, b));
        if (order.compareText(a, b) != expected)
            QFAIL(qPrintable(QStringLiteral("[%1] and [%2]: %3 expected").arg(a, b).arg(expected)));
    }
    // Most pairs were compared by the table, not by the collator.
    QVERIFY2(byTable > 40000, qPrintable(QString::number(byTable)));
}

void TestFileNameOrder::usersNamesSortAsTheCollatorSays_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<bool>("invalidBytes"); // some names are not UTF-8
    QTest::newRow("English") << QLocale(QLocale::English) << false;
    QTest::newRow("English, some names not UTF-8") << QLocale(QLocale::English) << true;
    QTest::newRow("Russian") << QLocale(QLocale::Russian, QLocale::Russia) << false;
    QTest::newRow("Russian, some names not UTF-8") << QLocale(QLocale::Russian, QLocale::Russia) << true;
    QTest::newRow("Czech") << QLocale(QLocale::Czech, QLocale::CzechRepublic) << false;
}

void TestFileNameOrder::usersNamesSortAsTheCollatorSays()
{
    QFETCH(QLocale, locale);
    QFETCH(bool, invalidBytes);
    QRandomGenerator random(29);
    QList<FileName> names;
    for (int i = 0; i < 5000; ++i) {
        QByteArray bytes = randomUserName(random).toUtf8();
        if (invalidBytes && random.bounded(10) == 0)
            bytes.insert(random.bounded(int(bytes.size()) + 1), "\xff\xd0");
        names << nameOf(bytes);
        if (random.bounded(50) == 0)
            names << nameOf(bytes); // a name found by two patterns
        if (random.bounded(20) == 0)
            names << nameOf(QString::fromUtf8(bytes).toUpper());
    }
    const QList<FileName> expected = sortedByReference(names, locale);
    FileNameOrder(locale).sort(names);
    QCOMPARE(bytesOf(names), bytesOf(expected));
    for (qsizetype i = 0; i < names.size(); ++i)
        QCOMPARE(names[i].text(), expected[i].text());
}

QTEST_GUILESS_MAIN(TestFileNameOrder)
#include "test_filenameorder.moc"
