#pragma once

#include <QAbstractListModel>

class FileList;

// Shows a FileList's names, one row each, without copying them.
class FileListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit FileListModel(FileList* list, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    FileList* list_;
};
