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

    // Shows a dry run's results. When the files are the same as before, in the same order, the
    // rows stay and only their contents change, so that a view keeps its place while the user
    // types.
    void setPrediction(QList<RenameResult> predicted);
    const QList<RenameResult>& prediction() const { return predicted_; }
    // Whether the rows are those of `names`, in the same order.
    bool showsFiles(const QList<FileName>& names) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    bool sameFiles(const QList<RenameResult>& predicted) const;

    QList<RenameResult> predicted_;
};
