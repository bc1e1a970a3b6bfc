#pragma once

#include "RenameRun.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The folder a batch renames in, named where the user looks before and during the batch: the tree
// hides its highlight once it loses the focus, and a node without a folder (the computer, the trash)
// leaves the list on the folder before, so the tree alone does not always tell it.

// The folder's own name, as the tree shows it: its last part, "/" for the root.
QString FolderName(const QByteArray& folder);

// The preview's first line: how many of the listed files the batch will rename, in which folder;
// files whose new names are the names they have are told apart, as the batch counts them done.
QString PreviewFirstLine(const QList<RenameResult>& predicted, const QByteArray& folder);
// The same from the counts of the `total` results: those `renamed`, among them those `named` already.
QString PreviewFirstLine(qsizetype total, qsizetype renamed, qsizetype named, const QByteArray& folder);

// The progress window's line above its count: "Папка «…»".
QString ProgressFolderText(const QByteArray& folder);

// The note under the message after a batch or its undo: the folder's full path.
QString FolderNote(const QByteArray& folder);
