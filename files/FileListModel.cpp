#include "FileListModel.h"

#include "FileList.h"

FileListModel::FileListModel(FileList* list, QObject* parent) : QAbstractListModel(parent), list_(list)
{
    connect(list, &FileList::namesAboutToChange, this, &FileListModel::beginResetModel);
    connect(list, &FileList::namesChanged, this, &FileListModel::endResetModel);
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
        return name.text;
    case NameBytesRole:
        return name.bytes;
    default:
        return {};
    }
}
