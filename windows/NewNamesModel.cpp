/*
 * Backs a table of old names, planned new names and refusal reasons. RowsMaker gathers a
 * prediction part by part, and take() hands the finished rows to setPrediction(), which swaps them
 * in. Results are kept just for files that will fail and for those that may hold a wanted name;
 * the new name of any other row is worked out when a view asks. Thus data() first looks the row up
 * among the failures, then reads the stored result or plans the name.
 */
#include "NewNamesModel.h"

#include "BatchReport.h"
#include "NameText.h"
#include "RenamePlan.h"

#include <QColor>

#include <algorithm>

namespace {

// A file that will not be renamed: dark red on pale red.
const QColor kFailureText(160, 0, 0);
const QColor kFailureBackground(255, 224, 224);

// Both lists come from the list's own names, shared as long as the list was not read again.
bool SameFiles(const QList<FileName>& now, const QList<FileName>& before)
{
    // Cheapest test first: sizes, then the shared list buffer, then each name's buffer, and bytes
    // only where the buffers differ.
    if (now.size() != before.size())
        return false;
    if (now.constData() == before.constData())
        return true;
    for (qsizetype i = 0; i < now.size(); ++i) {
        const QByteArray& a = now[i].bytes();
        const QByteArray& b = before[i].bytes();
        if (a.constData() != b.constData() && a != b)
            return false;
    }
    return true;
}

} // namespace

NewNamesModel::NewNamesModel(QObject* parent) : QAbstractTableModel(parent) {}

bool NewNamesModel::showsFiles(const QList<FileName>& names) const
{
    return SameFiles(names, rows_.names);
}

NewNamesModel::RowsMaker::RowsMaker(QList<FileName> names, NameParts parts)
{
    rows_.names = std::move(names);
    rows_.parts = std::move(parts);
}

// Parts must arrive in list order without gaps: `first` continues the running total, which keeps
// `failures` sorted by row for the search in failureOf().
void NewNamesModel::RowsMaker::add(qsizetype first, QList<RenameResult>&& results)
{
    Q_ASSERT(first == total_);
    for (qsizetype i = 0; i < results.size(); ++i) {
        RenameResult& result = results[i];
        const qsizetype row = first + i;
        if (!result.renamed) {
            // The pair is the row and its place in `failed`, so it is taken before the append; the
            // new name is likewise copied before the result is moved away.
            rows_.failures.append({row, rows_.failed.size()});
            if (!result.newName.isEmpty())
                failedNewNames_.insert(result.newName);
            rows_.failed.append(std::move(result));
            continue;
        }
        ++renamed_;
        // A renamed file whose old name an earlier failure wanted goes into `failed` but not
        // `failures`. If row 1 fails wanting "b" and row 3 gives "b" up, `failures` is {(1, 0)}
        // and `failed` holds rows 1 and 3.
        if (result.newName == result.oldName)
            ++named_;
        else if (!failedNewNames_.isEmpty() && failedNewNames_.contains(result.oldName))
            rows_.failed.append(std::move(result));
    }
    total_ += results.size();
}

NewNamesModel::Rows NewNamesModel::RowsMaker::take()
{
    // The batch's own rule, over the failures and the files that may hold their names, in the
    // order of the run: the holders of the parts' own results may be in other parts.
    MarkHolders(rows_.failed);
    rows_.failures.squeeze();
    rows_.failed.squeeze();
    failedNewNames_.clear();
    return std::move(rows_);
}

// With the same files the rows stay and only their contents are announced as changed, so a view
// need not drop its selection as a reset makes it do.
void NewNamesModel::setPrediction(Rows predicted)
{
    if (!SameFiles(predicted.names, rows_.names)) {
        beginResetModel();
        rows_ = std::move(predicted);
        endResetModel();
        return;
    }
    rows_ = std::move(predicted);
    if (!rows_.names.isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

// Binary search by row; -1 means the row will be renamed, even if its result is kept as a possible
// holder.
qsizetype NewNamesModel::failureOf(qsizetype row) const
{
    const auto& failures = rows_.failures;
    const auto found =
        std::lower_bound(failures.cbegin(), failures.cend(), row,
                         [](const std::pair<qsizetype, qsizetype>& f, qsizetype r) { return f.first < r; });
    return found != failures.cend() && found->first == row ? found->second : -1;
}

QByteArray NewNamesModel::newNameOf(qsizetype row, qsizetype failure) const
{
    if (failure >= 0)
        return rows_.failed[failure].newName;
    const NameParts& parts = rows_.parts;
    return PlannedNewName(rows_.names[row].bytes(), row, parts.prefix, parts.suffix, parts.digitCount,
                          parts.numbering);
}

int NewNamesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.names.size());
}

int NewNamesModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant NewNamesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.names.size())
        return {};
    const qsizetype row = index.row();
    const bool colours = role == Qt::ForegroundRole || role == Qt::BackgroundRole;
    const bool texts = role == Qt::DisplayRole || role == Qt::ToolTipRole;
    if (!colours && !texts)
        return {};
    // Answered before the search, as the old name does not depend on the outcome.
    if (texts && index.column() == OldNameColumn)
        return NameText(rows_.names[row].bytes());
    const qsizetype failure = failureOf(row);
    const bool renamed = failure < 0;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        switch (index.column()) {
        case NewNameColumn:
            return NameText(newNameOf(row, failure));
        case ReasonColumn:
            // The index is into `failed`, not the row: holders are marked by their places in that
            // same list.
            return renamed ? QString() : PredictedFailureReason(rows_.failed, failure);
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
