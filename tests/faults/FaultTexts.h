#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

struct RecordingMessageBoxes;

// The main window's message after a batch with failures.
QString FailureText(int failed, int of, const QStringList& lines);

// The default error handler's text when the list's folder has gone.
QString FolderGoneText(const QByteArray& folder);

// Every message shown, as "kind: text"; a message with another title than the program's says so.
QStringList ToldMessages(const RecordingMessageBoxes& boxes);
