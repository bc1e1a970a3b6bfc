/*
 * Generates file names from a random generator with a fixed seed, as UTF-8 bytes. The public
 * next() picks the recipe by set: nextLetters for the two alphabets, nextMixed for a weighted
 * mixture of templates and word lists. Each call moves random_ on, so a name depends on the calls
 * before it as well as on its index; the sequence repeats only when the indexes are asked for in
 * the same order. The index, or a time computed from it, goes into the name to keep it unique.
 */
#include "BenchNames.h"

#include <QStringList>

namespace {

// The upper limit of bounded() is exclusive, so the list must hold at least one entry. The result
// is a copy, which callers may change without touching the list.
QString Pick(QRandomGenerator& random, const QStringList& from)
{
    return from[random.bounded(int(from.size()))];
}

// Two-digit parts of dates and times.
QString Two(int value)
{
    // Pads with a zero to two digits, 7 to "07"; a longer number is not cut.
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

BenchNames::BenchNames(Set set) : set_(set), random_(20240601) {}

QString BenchNames::SetName(Set set)
{
    switch (set) {
    case Set::Ascii:
        return QStringLiteral("ascii");
    case Set::Cyrillic:
        return QStringLiteral("cyrillic");
    case Set::Mixed:
        return QStringLiteral("mixed");
    }
    return {};
}

// Searches by way of SetName, so the spellings stand in one place. The match is exact: "Ascii"
// gives nothing. A new set must be added to the list in this loop as well, or its name is not
// found.
std::optional<BenchNames::Set> BenchNames::SetNamed(const QString& name)
{
    for (Set set : {Set::Ascii, Set::Cyrillic, Set::Mixed}) {
        if (SetName(set) == name)
            return set;
    }
    return std::nullopt;
}

QByteArray BenchNames::next(int index)
{
    switch (set_) {
    case Set::Ascii:
        return nextLetters(index, u'A', 26);
    case Set::Cyrillic:
        // The 32 capitals from U+0410 to U+042F; Ё lies outside this run and does not occur in
        // this set.
        return nextLetters(index, u'\u0410', 32);
    case Set::Mixed:
        return nextMixed(index);
    }
    return {};
}

// Letters of both cases; the running index keeps the names apart. Both alphabets draw the same
// numbers from the generator, so the names have the same lengths in characters.
QByteArray BenchNames::nextLetters(int index, char16_t upperA, int letters)
{
    QString name;
    // bounded(10) gives 0 to 9, so the length is 3 to 12.
    const int length = 3 + random_.bounded(10);
    for (int c = 0; c < length; ++c) {
        const int letter = random_.bounded(letters);
        const bool upper = random_.bounded(2);
        // Both alphabets keep the small letters 0x20 above the capitals.
        name.append(QChar(char16_t(upperA + letter + (upper ? 0 : 0x20))));
    }
    // Every fourth name, at index 3, 7, 11 and so on, ends in capitals, so a mask has to ignore
    // case to find them all.
    name.append(u'_').append(QString::number(index)).append(index % 4 == 3 ? u".TXT" : u".txt");
    return name.toUtf8();
}

QByteArray BenchNames::nextMixed(int index)
{
    // Templates filled in below: {month}, {year}, {number}, {day}, {mon} (two digits), {person}.
    static const QStringList documents{
        QStringLiteral("Отчёт за {month} {year}"),
        QStringLiteral("Договор №{number} от {day}.{mon}.{year}"),
        QStringLiteral("Счёт-фактура {number}"),
        QStringLiteral("Заявление ({person})"),
        QStringLiteral("Приказ {number} о премии"),
        QStringLiteral("Смета ремонта {month} {year} [черновик]"),
        QStringLiteral("Протокол собрания №{number}"),
        QStringLiteral("ПЛАН РАБОТ на {month}"),
        QStringLiteral("Объяснительная {person}"),
        QStringLiteral("Ёлка в садике {year}"),
        QStringLiteral("Копия паспорта {person}"),
        QStringLiteral("Акт сверки {day}-{mon}-{year}"),
    };
    static const QStringList months{
        QStringLiteral("январь"),  QStringLiteral("февраль"), QStringLiteral("март"),
        QStringLiteral("апрель"),  QStringLiteral("май"),     QStringLiteral("июнь"),
        QStringLiteral("июль"),    QStringLiteral("август"),  QStringLiteral("сентябрь"),
        QStringLiteral("октябрь"), QStringLiteral("ноябрь"),  QStringLiteral("декабрь"),
    };
    static const QStringList people{
        QStringLiteral("Иванов Й."), QStringLiteral("Семёнова"), QStringLiteral("Пётр Фёдоров"),
        QStringLiteral("Алексей"),   QStringLiteral("МАЙОРОВ"),  QStringLiteral("Ковалёв С.А."),
    };
    static const QStringList latin{
        QStringLiteral("Café de Flore"), QStringLiteral("Müller Straße"), QStringLiteral("Résumé"),
        QStringLiteral("Ångström"),      QStringLiteral("Łódź trip"),     QStringLiteral("Crème brûlée"),
        QStringLiteral("São Paulo"),     QStringLiteral("Zürich HB"),     QStringLiteral("naïve Bayes"),
    };
    static const QStringList english{
        QStringLiteral("Holiday photos"), QStringLiteral("README"), QStringLiteral("invoice"),
        QStringLiteral("Budget"),         QStringLiteral("notes"),  QStringLiteral("Scan"),
    };
    static const QStringList far{
        QStringLiteral("🎉 праздник"), QStringLiteral("東京 2024"), QStringLiteral("写真"),
        QStringLiteral("😀 смешное"),  QStringLiteral("北京 trip"), QStringLiteral("день рождения 🎂"),
    };
    static const QStringList documentExtensions{QStringLiteral(".docx"), QStringLiteral(".pdf"),
                                                QStringLiteral(".xlsx"), QStringLiteral(".doc"),
                                                QStringLiteral(".txt"),  QStringLiteral(".odt")};
    static const QStringList pictureExtensions{QStringLiteral(".jpg"), QStringLiteral(".JPG"),
                                               QStringLiteral(".png"), QStringLiteral(".jpeg")};

    // A camera's clock, 37 seconds on for every file: no two files share a second.
    constexpr qint64 kDay = 86400;
    // Index 2335 gives 86395 seconds, day 1 at 23:59:55; index 2336 gives 86432, day 2 at
    // 00:00:32. The 64-bit product does not overflow for any int index.
    const qint64 seconds = qint64(index) * 37;
    // Months are taken as 28 days long, so the day exists in every month, February included; a
    // year here is 336 days.
    const int day = 1 + int(seconds / kDay % 28);
    const int month = 1 + int(seconds / (kDay * 28) % 12);
    const int year = 2024 + int(seconds / (kDay * 28 * 12));

    QString name;
    // One draw from 0 to 99 sets the shares: 25 % IMG, 10 % DSC, 30 % documents, 10 % Latin, 10 %
    // English, 2 % emoji or Chinese and Japanese characters, and the last 13 % months with "фото".
    // A changed limit shifts the draws of all later names too.
    const int kind = random_.bounded(100);
    if (kind < 25) {
        // The year fills %1 first, then the five strings fill %2 to %6 in one pass. Index 100 is
        // 3700 seconds, which gives "IMG_20240101_010140" before the extension. The index itself
        // is not in the name; the differing seconds keep these names apart.
        name = QStringLiteral("IMG_%1%2%3_%4%5%6")
                   .arg(year)
                   .arg(Two(month), Two(day), Two(int(seconds / 3600 % 24)), Two(int(seconds / 60 % 60)),
                        Two(int(seconds % 60))) +
               Pick(random_, pictureExtensions);
    } else if (kind < 35) {
        name = QStringLiteral("DSC%1.JPG").arg(index, 5, 10, QLatin1Char('0'));
    } else if (kind < 65) {
        // The values are drawn for every document, even when its template lacks the placeholder,
        // so the choice of template does not change how many draws follow. A replacement without
        // its placeholder leaves the text as it is.
        name = Pick(random_, documents)
                   .replace(QStringLiteral("{month}"), Pick(random_, months))
                   .replace(QStringLiteral("{year}"), QString::number(2015 + random_.bounded(10)))
                   .replace(QStringLiteral("{number}"), QString::number(random_.bounded(1000)))
                   .replace(QStringLiteral("{day}"), Two(day))
                   .replace(QStringLiteral("{mon}"), Two(month))
                   .replace(QStringLiteral("{person}"), Pick(random_, people));
        // A copy made by the browser or the office program: " (2)", " (3)" …
        name += QStringLiteral(" (%1)").arg(index) + Pick(random_, documentExtensions);
    } else if (kind < 75) {
        name = Pick(random_, latin) + QStringLiteral(" %1").arg(index) + Pick(random_, pictureExtensions);
    } else if (kind < 85) {
        name = Pick(random_, english) + QStringLiteral("_%1").arg(index) +
               (random_.bounded(2) ? QStringLiteral(".TXT") : QStringLiteral(".txt"));
    } else if (kind < 87) {
        name = Pick(random_, far) + QStringLiteral(" %1.jpg").arg(index);
    } else {
        name = Pick(random_, months) + QStringLiteral("_фото_%1").arg(index);
        // One name in three is put in capitals, before the extension is added, so that the
        // extension keeps its own case.
        if (random_.bounded(3) == 0)
            name = name.toUpper();
        name += Pick(random_, pictureExtensions);
    }
    return name.toUtf8();
}
