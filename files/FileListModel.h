#pragma once

#include <QAbstractListModel>
#include <QPointer>

class FileList;

// Shows a FileList's names, one row each, without copying them. The model is reset around every
// reading of the list; a name moved by hand moves its row.
class FileListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    // The name's exact bytes, for whoever needs more than the shown text.
    static constexpr int NameBytesRole = Qt::UserRole;

    explicit FileListModel(FileList* list, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QPointer<FileList> list_;
};
