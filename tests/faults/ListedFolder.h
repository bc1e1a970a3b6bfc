#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

class FileList;

// Makes `list` show `folder` with `mask`, as the main window's list does once the tree has moved
// it there, sorted in English so that no test depends on the machine. Throws std::runtime_error
// when the list could not enter `folder`, so that a case never goes on in another folder.
// A folder large enough to take longer than the list's short wait is read in full before it returns.
void ShowFolder(FileList& list, const QByteArray& folder, const QString& mask = QStringLiteral("*.*"));
// Runs the event loop until a reading that did not end within the list's short wait has come.
void WaitForReading(const FileList& list);

// The names `list` shows, in its order.
QByteArrayList ListedNames(const FileList& list);
