#include "FileListModel.h"

#include "FileList.h"

FileListModel::FileListModel(FileList* list, QObject* parent) : QAbstractListModel(parent), list_(list)
{
    connect(list, &FileList::namesAboutToChange, this, &FileListModel::beginResetModel);
    connect(list, &FileList::namesChanged, this, &FileListModel::endResetModel);
    // A name moved by hand is a row moved, so that the view keeps its selection and scroll place.
    connect(list, &FileList::nameAboutToMove, this,
            [this](int from, int to) { beginMoveRows({}, from, from, {}, to > from ? to + 1 : to); });
    connect(list, &FileList::nameMoved, this, &FileListModel::endMoveRows);
}

Qt::ItemFlags FileListModel::flags(const QModelIndex& index) const
{
    // A row can be dragged to another place in the list.
    const Qt::ItemFlags flags = QAbstractListModel::flags(index);
    return index.isValid() ? flags | Qt::ItemIsDragEnabled : flags;
}

int FileListModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !list_)
        return 0;
    return list_->count();
}

QVariant FileListModel::data(const QModelIndex& index, int role) const
{
    if (!list_ || !index.isValid() || index.row() >= list_->count())
        return {};
    const FileName& name = list_->names()[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return name.text();
    case NameBytesRole:
        return name.bytes();
    default:
        return {};
    }
}

#include "moc_FileListModel.cpp"
