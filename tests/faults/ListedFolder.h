#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

class FileList;

// Makes `list` show `folder` with `mask`, as the main window's list does once the tree has moved
// it there, sorted in English so that no test depends on the machine. Throws std::runtime_error
// when the list could not enter `folder`, so that a case never goes on in another folder.
void ShowFolder(FileList& list, const QByteArray& folder, const QString& mask = QStringLiteral("*.*"));

// The names `list` shows, in its order.
QByteArrayList ListedNames(const FileList& list);
