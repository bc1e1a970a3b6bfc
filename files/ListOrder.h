#pragma once

#include "FileName.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>

#include <span>
#include <vector>

// What the list is ordered by; names that tie are in the order by name. A new order is a value
// here, a row in ListOrders() and a row in the main window's "Порядок" menu.
enum class ListOrder {
    Name,     // the locale's text order, digits as characters: "10.jpg" before "2.jpg"
    Numbers,  // runs of digits compared as numbers: "2.jpg" before "10.jpg"
    Modified, // the time of the last change, oldest first
    Taken,    // the time a photo or video was taken, oldest first; without one, its last change
    Size,     // smallest first
};

// What an order sorts the names by.
enum class OrderKeyKind {
    Text,   // a text, in the list's text order (FileNameOrder), made from the name as it is read
    Number, // a number of each file, smallest first, looked up once the names are in the order by name
};

// What a number order's keys are made from, and where they go.
struct NumberKeys
{
    int folderFd;             // the list's folder, open
    const QByteArray& folder; // its path
    const QList<FileName>& names;
    std::vector<qint64>& keys; // one per name, 0 for each at first: oldest, smallest
    // The names that had no key of their own and were given a stand-in (a photo without a date
    // taken is ordered by its last change).
    QSet<QByteArray>& standIns;
};

struct ListOrderRow
{
    ListOrder order;
    OrderKeyKind kind;
    // Text orders: writes the text a name is sorted by, made from its text, into `key` (reused from
    // name to name); null: the name's own text.
    void (*textKey)(QStringView text, QString& key);
    // Number orders: the keys of all names at once.
    void (*numberKeys)(const NumberKeys& keys);
};

// One row for each order, in the order of the enum.
std::span<const ListOrderRow> ListOrders();
const ListOrderRow& ListOrderRowOf(ListOrder order);
