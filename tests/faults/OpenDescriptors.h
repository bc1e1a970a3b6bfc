#pragma once

#include <QByteArray>
#include <QByteArrayList>

// What of this process keeps a folder busy: the targets of its open descriptors
// (/proc/self/fd) and its working directory that are `folder` or lie below it. A file system
// with any of them cannot be unmounted.
QByteArrayList HeldBelow(const QByteArray& folder);
