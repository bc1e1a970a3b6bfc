#pragma once

#include "FileDescriptor.h"
#include "FileName.h"
#include "FileNameOrder.h"
#include "FolderError.h"
#include "ListOrder.h"

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

// One reading of the file list's folder, as the list hands it to a thread of its own: open the
// folder, read it with each pattern of the mask, sort, put in the chosen order. It owns all it
// touches, so that it may outlive the list (a folder on a hung mount keeps it waiting for ever),
// and touches nothing of the process's: the working directory is the list's to set, with the
// folder handle it gives back.
class FolderReading
{
public:
    // The list's order and the sorting's buffers, kept from one reading to the next; one reading
    // at a time holds them (the order's table grows as it is used).
    struct Tools
    {
        explicit Tools(const QLocale& locale);
        FileNameOrder order;
        FileNameOrder::Sorting sorting{order};
        // An order by a text made from each name (ListOrderRow::textKey) sorts by those texts on
        // its own, so that the order by the names' own texts stays as it is.
        FileNameOrder::Sorting keyedSorting{order, true};
        QString textKey;
        std::unique_ptr<char[]> directoryBuffer;

        // The sorting that reads in `order` use.
        FileNameOrder::Sorting& sortingOf(ListOrder order);
        // The list's order is now `order`: the sorting it does not use goes with what it holds, and
        // so does the keyed one when it was last used with other keys (its order found the time
        // before would not hold).
        void keepSortingOf(ListOrder order);

    private:
        ListOrder keyedOrder_ = ListOrder::Name;
    };

    // The text order that names, a list of the same folder, are in as a reading sorts them, in
    // which a reading can take them over: none when they are in no such order (by hand, by a
    // number).
    struct NamesOrder
    {
        std::optional<ListOrder> text = ListOrder::Name;
        bool reversed = false;
    };

    struct Result
    {
        FileDescriptor folder; // the folder read, open, for the working directory
        QList<FileName> names;
        QList<FileName> room; // empty, with the room of the list before, for the next reading
        QSet<QByteArray> undated;
        NamesOrder namesOrder;
        std::shared_ptr<Tools> tools;
        bool longReading = false; // more than kShortReading names were found
        // Why the folder could not be entered or read; the rest is empty then.
        std::optional<FolderError> failure;
    };

    // A reading longer than this many names shows the hourglass.
    static constexpr qsizetype kShortReading = 100;

    QByteArray folder;
    QString mask;
    QLocale locale;
    ListOrder order = ListOrder::Name;
    bool reversed = false;
    QList<QByteArray> byHand;
    // Null: made by the reading, from `locale`.
    std::shared_ptr<Tools> tools;
    // The list's names of the reading before; they serve when they are of the same folder
    // (`earlier`), otherwise they are only freed (`old`).
    QList<FileName> earlier;
    NamesOrder earlierOrder;
    QList<FileName> old;
    QList<FileName> room;
    // Called once, on the reading's thread, when the reading grows past kShortReading names.
    std::function<void()> onLongReading;

    // A folder that cannot be entered or read gives a result with its failure. Ends early, with an
    // empty result, when `stop` is requested: the list has dropped the reading then.
    Result run(std::stop_token stop);

private:
    void readPattern(int folderFd, const QString& pattern, Result& result, std::stop_token stop);
    FileNameOrder::Sorting& sorting() { return tools->sortingOf(order); }
    // Whether the earlier names serve a reading in `order`: they are sorted by the same text.
    bool earlierServes() const;
    void arrange(int folderFd, Result& result);
    void nameAdded(Result& result);
    void letEarlierGoOnceDifferent();
};
