#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The benchmark's figures by name, each with the target it is held against, if any: a bound
// that is either a fixed number or a multiple of another figure. Printed as a table for people
// or as one JSON object for scripts.
class Measurements
{
public:
    struct Target
    {
        double factor = 0;   // the bound is factor × the figure named `relativeTo`
        QString relativeTo;  // empty: the bound is `factor` itself
        bool strict = false; // "under" rather than "at most"
    };

    // Adds a figure, or replaces the one of that name.
    void add(const QString& key, double value, const QString& unit, const Target& target);
    void add(const QString& key, double value, const QString& unit); // no target
    bool contains(const QString& key) const;
    double value(const QString& key) const; // 0 when missing

    QString table() const;
    QByteArray json(qint64 files, const QString& names) const;

    // The median of the rounds: robust against one round that the system disturbed.
    static double Median(QList<double> rounds);

private:
    struct Entry
    {
        QString key;
        double value;
        QString unit;
        Target target;
    };

    bool hasTarget(const Entry& entry) const;
    double bound(const Entry& entry) const;
    QString targetText(const Entry& entry) const;

    QList<Entry> entries_;
};
