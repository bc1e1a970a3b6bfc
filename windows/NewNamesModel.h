#pragma once

#include "FileName.h"
#include "Numbering.h"
#include "RenameRun.h"

#include <QAbstractTableModel>
#include <QList>
#include <QSet>
#include <QString>

#include <utility>

// The rows of the preview: for each listed file, in list order, its name, the name the batch
// would give it and, for a file that will not be renamed, why; such a row stands out. Texts are
// made only for the rows a view asks for.
class NewNamesModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { OldNameColumn, NewNameColumn, ReasonColumn, ColumnCount };

    explicit NewNamesModel(QObject* parent = nullptr);

    // What the new names are made of, as the main window's fields give it to PlanNames.
    struct NameParts
    {
        QString prefix;
        QString suffix;
        int digitCount = 0;
        Numbering numbering;
    };
    // The rows keep no name of their own: the files' names are the list's, shared with it (and
    // kept as they were when the list changes them), and a renamed file's new name is made from its
    // name and place when a view asks for it, as PlannedNewName makes the batch's. Only the files
    // that will not be renamed keep their results. The rows are held while the next run makes its
    // own, so they hold what they show and little more.
    struct Rows
    {
        QList<FileName> names;
        NameParts parts;
        // Each file that will not be renamed, in list order: its row and its result's place in
        // `failed`.
        QList<std::pair<qsizetype, qsizetype>> failures;
        // The results of the files that will not be renamed, for their reasons, in list order with
        // those of the files that hold their names (the heldBy of MarkHolders, within this list).
        QList<RenameResult> failed;
    };

    // The rows of a dry run made as its parts come, on the run's thread, where a million of them
    // take tens of milliseconds that the window's thread would stand still for.
    class RowsMaker
    {
    public:
        RowsMaker(QList<FileName> names, NameParts parts);
        // The results of the files from the one at `first` on, which follow those added before.
        void add(qsizetype first, QList<RenameResult>&& results);
        // The counts of the preview's first line.
        qsizetype total() const { return total_; }
        qsizetype renamed() const { return renamed_; }
        qsizetype named() const { return named_; } // renamed to the name they have
        Rows take();

    private:
        Rows rows_;
        qsizetype total_ = 0;
        qsizetype renamed_ = 0;
        qsizetype named_ = 0;
        // The new names of the files that will not be renamed: a later file moved away from one of
        // them may be the one that holds it, and is kept for its reason.
        QSet<QByteArray> failedNewNames_;
    };

    // Shows a dry run's rows. When the files are the same as before, in the same order, the rows
    // stay and only their contents change, so that a view keeps its place while the user types.
    void setPrediction(Rows predicted);
    // Whether the rows are those of `names`, in the same order.
    bool showsFiles(const QList<FileName>& names) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    // The place in rows_.failed of the result of the file at `row`, -1 for a file to be renamed.
    qsizetype failureOf(qsizetype row) const;
    QByteArray newNameOf(qsizetype row, qsizetype failure) const;

    Rows rows_;
};
