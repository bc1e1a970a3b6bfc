#pragma once

#include "RenameRun.h"

#include <QList>
#include <QString>

class FolderError;

// The words of every failure the user is told of; the libraries below report failures as data.

// Why a file was not renamed, in Russian for the common cases and in the system's words otherwise.
QString FailureReason(const RenameResult& result);

// The message after a batch: how many of how many files were not renamed, the first ten of them
// with their new names and reasons, then how many more. Empty when every file was renamed.
QString BatchFailureText(const QList<RenameResult>& results);

// A folder the file list could not enter or read, with the folder and the system's reason.
QString FolderFailureText(const FolderError& error);
