#pragma once

#include "FileName.h"
#include "RenameRun.h"

#include <QAbstractTableModel>
#include <QList>

// The rows of the preview: for each listed file, in list order, its name, the name the batch
// would give it and, for a file that will not be renamed, why; such a row stands out. Texts are
// made only for the rows a view asks for.
class NewNamesModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { OldNameColumn, NewNameColumn, ReasonColumn, ColumnCount };

    explicit NewNamesModel(QObject* parent = nullptr);

    // A row keeps what it shows and no more than that: the two names, shared with the list and the
    // run's results, and for a file that will not be renamed its place in `failed`. A run's whole
    // result is twice the size, and the rows are held while the next run makes its own.
    struct Row
    {
        QByteArray oldName;
        QByteArray newName;
        qsizetype failure = -1;
    };
    struct Rows
    {
        QList<Row> rows;
        // The results of the files that will not be renamed, for their reasons; one whose name a
        // later file holds is followed by that file's result, which its heldBy then gives.
        QList<RenameResult> failed;
    };
    // The rows of a dry run's results: made on the run's thread, where a million of them take tens
    // of milliseconds that the window's thread would stand still for.
    static Rows RowsOf(QList<RenameResult> predicted);

    // Shows a dry run's results. When the files are the same as before, in the same order, the
    // rows stay and only their contents change, so that a view keeps its place while the user
    // types.
    void setPrediction(Rows predicted);
    void setPrediction(QList<RenameResult> predicted) { setPrediction(RowsOf(std::move(predicted))); }
    // Whether the rows are those of `names`, in the same order.
    bool showsFiles(const QList<FileName>& names) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    bool sameFiles(const QList<Row>& rows) const;

    QList<Row> rows_;
    QList<RenameResult> failed_;
};
