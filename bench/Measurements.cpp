/*
 * Keeps named figures in the order they were first added and prints them against their bounds.
 * Targets are stored as given and worked out only when table() asks targetText, through hasTarget
 * and bound, so a figure may refer to one that is added later. json() gives the bare values,
 * without units or targets.
 */
#include "Measurements.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

void Measurements::add(const QString& key, double value, const QString& unit, const Target& target)
{
    for (Entry& entry : entries_) {
        if (entry.key == key) {
            // Replaced in place, so the figure keeps its row in the table.
            entry = {key, value, unit, target};
            return;
        }
    }
    entries_.append({key, value, unit, target});
}

void Measurements::add(const QString& key, double value, const QString& unit)
{
    add(key, value, unit, Target());
}

bool Measurements::contains(const QString& key) const
{
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.key == key; });
}

double Measurements::value(const QString& key) const
{
    for (const Entry& entry : entries_) {
        if (entry.key == key)
            return entry.value;
    }
    return 0;
}

// A relative target counts only once the figure it names is there. Without this check value()
// would give 0 for the missing one, and the bound would be 0 as well.
bool Measurements::hasTarget(const Entry& entry) const
{
    return entry.target.factor > 0 &&
           (entry.target.relativeTo.isEmpty() || contains(entry.target.relativeTo));
}

double Measurements::bound(const Entry& entry) const
{
    if (entry.target.relativeTo.isEmpty())
        return entry.target.factor;
    return entry.target.factor * value(entry.target.relativeTo);
}

QString Measurements::targetText(const Entry& entry) const
{
    if (!hasTarget(entry))
        return {};
    const QString relation = entry.target.strict ? QStringLiteral("<") : QStringLiteral("<=");
    QString text;
    if (entry.target.relativeTo.isEmpty()) {
        text = QStringLiteral("%1 %2 %3").arg(relation).arg(bound(entry), 0, 'f', 1).arg(entry.unit);
    } else {
        text = QStringLiteral("%1 %2 x %3 = %4 %5")
                   .arg(relation)
                   .arg(entry.target.factor)
                   .arg(entry.target.relativeTo)
                   .arg(bound(entry), 0, 'f', 1)
                   .arg(entry.unit);
    }
    // Compares the unrounded numbers, while the text shows one decimal: 100.04 against "<= 100.0"
    // prints as 100.0 and is still MISSED.
    const bool met = entry.target.strict ? entry.value < bound(entry) : entry.value <= bound(entry);
    return text + (met ? QStringLiteral("  met") : QStringLiteral("  MISSED"));
}

QString Measurements::table() const
{
    // At least 12, which leaves room for the heading "measurement" when all keys are short.
    qsizetype keyWidth = 12;
    for (const Entry& entry : entries_)
        keyWidth = std::max(keyWidth, entry.key.size());
    // A negative width aligns to the left, a positive one to the right.
    QString text = QStringLiteral("%1  %2  %3\n")
                       .arg(QStringLiteral("measurement"), -int(keyWidth))
                       .arg(QStringLiteral("value"), 12)
                       .arg(QStringLiteral("target"));
    for (const Entry& entry : entries_) {
        const QString value = QStringLiteral("%1 %2").arg(entry.value, 0, 'f', 1).arg(entry.unit);
        text += QStringLiteral("%1  %2  %3\n")
                    .arg(entry.key, -int(keyWidth))
                    .arg(value, 12)
                    .arg(targetText(entry));
    }
    return text;
}

QByteArray Measurements::json(qint64 files, const QString& names) const
{
    QJsonObject object;
    object.insert(QStringLiteral("files"), files);
    object.insert(QStringLiteral("names"), names);
    // Rounded to three decimals: 12.34567 becomes 12346 / 1000 = 12.346. A figure called "files"
    // or "names" would replace the field inserted above.
    for (const Entry& entry : entries_)
        object.insert(entry.key, std::round(entry.value * 1000) / 1000);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The list comes by value, so sorting leaves the caller's rounds in their order.
double Measurements::Median(QList<double> rounds)
{
    if (rounds.isEmpty())
        return 0;
    std::sort(rounds.begin(), rounds.end());
    const qsizetype middle = rounds.size() / 2;
    // An even count takes the mean of the two middle values: 4, 1, 3, 2 sorts to 1, 2, 3, 4 and
    // gives 2.5.
    return rounds.size() % 2 ? rounds[middle] : (rounds[middle - 1] + rounds[middle]) / 2;
}
