/*
 * Keeps one list of dry-run results and answers a view's questions straight from it, with row
 * numbers equal to list indexes. A new list replaces the old one whole; comparing the old names of
 * both decides whether views get a reset or only a change of cells. Nothing derived is stored
 * beside the list, so texts and colours cannot fall out of step with it.
 */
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

// Only the old names count: a different new name or failure leaves the files the same. Must run
// before predicted_ is overwritten, as it compares against it.
bool NewNamesModel::sameFiles(const QList<RenameResult>& predicted) const
{
    if (predicted.size() != predicted_.size())
        return false;
    for (qsizetype i = 0; i < predicted.size(); ++i) {
        const QByteArray& now = predicted[i].oldName;
        const QByteArray& before = predicted_[i].oldName;
        // Both come from the list's own names, shared as long as the list was not read again.
        if (now.constData() != before.constData() && now != before)
            return false;
    }
    return true;
}

// Shared bytes make the pointers equal and spare the byte comparison; names read afresh are
// compared by content.
bool NewNamesModel::showsFiles(const QList<FileName>& names) const
{
    if (names.size() != predicted_.size())
        return false;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QByteArray& listed = names[i].bytes;
        const QByteArray& shown = predicted_[i].oldName;
        if (listed.constData() != shown.constData() && listed != shown)
            return false;
    }
    return true;
}

void NewNamesModel::setPrediction(QList<RenameResult> predicted)
{
    if (!sameFiles(predicted)) {
        beginResetModel();
        predicted_ = std::move(predicted);
        endResetModel();
        return;
    }
    predicted_ = std::move(predicted);
    // With no rows the last index would be row -1, which is invalid. Three files give the range
    // (0, 0) to (2, 2).
    if (!predicted_.isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

int NewNamesModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat, so a valid parent, being a cell, has no children.
    return parent.isValid() ? 0 : int(predicted_.size());
}

int NewNamesModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant NewNamesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= predicted_.size())
        return {};
    const RenameResult& result = predicted_[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        switch (index.column()) {
        case OldNameColumn:
            return NameText(result.oldName);
        case NewNameColumn:
            return NameText(result.newName);
        case ReasonColumn:
            // Takes the whole list, since heldBy in a result is an index into it.
            return result.renamed ? QString() : PredictedFailureReason(predicted_, index.row());
        }
        return {};
    case Qt::ForegroundRole:
        // An empty QVariant leaves the colour to the view.
        return result.renamed ? QVariant() : QVariant(kFailureText);
    case Qt::BackgroundRole:
        return result.renamed ? QVariant() : QVariant(kFailureBackground);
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
