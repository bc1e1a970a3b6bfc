#pragma once

#include "FileDescriptor.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

#include <functional>
#include <optional>

// File helpers for the tests that work on real folders. They take exact name bytes, so that names
// which are not valid UTF-8 reach the disk unchanged (Qt's file classes would decode them).
void WriteFile(const QByteArray& path, const QByteArray& content);
std::optional<QByteArray> ReadFile(const QByteArray& path); // empty optional when missing
bool Exists(const QByteArray& path);
QByteArrayList FileNamesIn(const QByteArray& folder); // sorted bytewise, no "." and ".."
bool MakeFolder(const QByteArray& path);
bool ChangeMode(const QByteArray& path, unsigned mode);
bool GiveToNobody(const QByteArray& path);
int LinkCount(const QByteArray& path); // -1 when missing
// The modification time of `path`, in nanoseconds, and setting it; -1 and false on failure.
long long ModifiedAt(const QByteArray& path);
bool SetModifiedAt(const QByteArray& path, long long nanoseconds);

// Runs `work` in a child process with the rights of the `nobody` user and returns the bytes it
// produced; empty optional when the child could not drop its rights, threw or did not finish. Root
// ignores file permissions, so every "no permission" case goes through here; its folders must be
// where nobody can reach them (TemporaryFolder::Reach::Nobody).
std::optional<QByteArray> RunAsNobody(const std::function<QByteArray()>& work);

// Removes a folder and everything in it by the exact bytes of the names, which QDir cannot do for
// names that are not UTF-8.
bool RemoveTree(const QByteArray& path);

// A folder open as a handle for the *at calls (O_PATH); not open when it could not be opened.
FileDescriptor OpenFolder(const QByteArray& path);

// Whether something is mounted right at `path`, as the mount table of this process has it.
bool IsMountPoint(const QString& path);
