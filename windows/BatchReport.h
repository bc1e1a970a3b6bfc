#pragma once

#include "RenameBatch.h"

#include <QList>
#include <QString>

// Why a file was not renamed, in Russian for the common cases and in the system's words otherwise.
QString FailureReason(const RenameResult& result);

// The message after a batch: how many of how many files were not renamed, the first ten of them
// with their new names and reasons, then how many more. Empty when every file was renamed.
QString BatchFailureText(const QList<RenameResult>& results);
