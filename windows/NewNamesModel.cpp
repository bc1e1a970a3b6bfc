#include "NewNamesModel.h"

#include "BatchReport.h"
#include "NameText.h"

#include <QColor>

namespace {

// A file that will not be renamed: dark red on pale red.
const QColor kFailureText(160, 0, 0);
const QColor kFailureBackground(255, 224, 224);

} // namespace

NewNamesModel::NewNamesModel(QObject* parent) : QAbstractTableModel(parent) {}

bool NewNamesModel::sameFiles(const QList<Row>& rows) const
{
    if (rows.size() != rows_.size())
        return false;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QByteArray& now = rows[i].oldName;
        const QByteArray& before = rows_[i].oldName;
        // Both come from the list's own names, shared as long as the list was not read again.
        if (now.constData() != before.constData() && now != before)
            return false;
    }
    return true;
}

bool NewNamesModel::showsFiles(const QList<FileName>& names) const
{
    if (names.size() != rows_.size())
        return false;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QByteArray& listed = names[i].bytes();
        const QByteArray& shown = rows_[i].oldName;
        if (listed.constData() != shown.constData() && listed != shown)
            return false;
    }
    return true;
}

NewNamesModel::Rows NewNamesModel::RowsOf(QList<RenameResult> predicted)
{
    Rows made;
    // The failures first, whole, with the files that hold their names; then every row takes its
    // names from its result rather than sharing them, which touches no count of references.
    QList<qsizetype> failureOf(predicted.size(), -1);
    for (qsizetype i = 0; i < predicted.size(); ++i) {
        const RenameResult& result = std::as_const(predicted)[i];
        if (result.renamed)
            continue;
        failureOf[i] = made.failed.size();
        made.failed.append(result);
        if (result.heldBy >= 0 && result.heldBy < predicted.size()) {
            made.failed.last().heldBy = int(made.failed.size());
            made.failed.append(std::as_const(predicted)[result.heldBy]);
            made.failed.last().heldBy = -1;
        }
    }
    made.rows.reserve(predicted.size());
    for (qsizetype i = 0; i < predicted.size(); ++i) {
        RenameResult& result = predicted[i];
        made.rows.append(Row{std::move(result.oldName), std::move(result.newName), failureOf[i]});
    }
    return made;
}

void NewNamesModel::setPrediction(Rows predicted)
{
    if (!sameFiles(predicted.rows)) {
        beginResetModel();
        rows_ = std::move(predicted.rows);
        failed_ = std::move(predicted.failed);
        endResetModel();
        return;
    }
    rows_ = std::move(predicted.rows);
    failed_ = std::move(predicted.failed);
    if (!rows_.isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

int NewNamesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int NewNamesModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant NewNamesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const Row& row = rows_[index.row()];
    const bool renamed = row.failure < 0;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        switch (index.column()) {
        case OldNameColumn:
            return NameText(row.oldName);
        case NewNameColumn:
            return NameText(row.newName);
        case ReasonColumn:
            return renamed ? QString() : PredictedFailureReason(failed_, row.failure);
        }
        return {};
    case Qt::ForegroundRole:
        return renamed ? QVariant() : QVariant(kFailureText);
    case Qt::BackgroundRole:
        return renamed ? QVariant() : QVariant(kFailureBackground);
    default:
        return {};
    }
}

QVariant NewNamesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case OldNameColumn:
        return QStringLiteral("Имя сейчас");
    case NewNameColumn:
        return QStringLiteral("Новое имя");
    case ReasonColumn:
        return QStringLiteral("Почему не будет переименован");
    }
    return {};
}

#include "moc_NewNamesModel.cpp"
