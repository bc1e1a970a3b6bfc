#pragma once

#include "RenameRun.h"

#include <QList>
#include <QString>

class FolderError;

// The words of every failure the user is told of; the libraries below report failures as data.

// What `error`, an errno met renaming or reading a folder, means, in Russian, whatever the locale:
// never the system's own text.
QString ErrorReason(int error);

// Why a file was not renamed, in Russian.
QString FailureReason(const RenameResult& result);

// Why the file of `results[index]` was not renamed, as the message after a batch tells it: a name
// held by a file of the same batch that was renamed later says which file it was and the name it
// got.
QString BatchFailureReason(const QList<RenameResult>& results, qsizetype index);

// The message after a batch: how many of how many files were not renamed, the first ten of them
// with their new names and reasons, then how many more; last, when the batch was stopped, the
// first file it did not come to and how many more it left, "переименование остановлено". Empty
// when every file was renamed.
QString BatchFailureText(const QList<RenameResult>& results);

// The message after taking a batch back: how many of how many files did not get their old names
// back, in the form of the batch's message. Empty when every file went back.
QString UndoFailureText(const QList<RenameResult>& results);

// Why the file of `predicted[index]` will not be renamed, as the preview tells it before the
// batch: a name held by a file of the list that is renamed later says which file and what it
// becomes.
QString PredictedFailureReason(const QList<RenameResult>& predicted, qsizetype index);

// A folder the file list could not enter or read, with the folder and the reason.
QString FolderFailureText(const FolderError& error);
