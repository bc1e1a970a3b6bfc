#pragma once

#include "FileDescriptor.h"

#include <QByteArray>

// The folder as a handle for the *at calls (O_PATH), so that every name is resolved against it and
// not against whatever the working directory is by then. Not open, errno telling why, when it
// cannot be opened; a path holding a NUL byte, which would name another folder, gives EINVAL.
FileDescriptor OpenFolderHandle(const QByteArray& folder);
