#pragma once

#include <QByteArrayView>

// A path's last part and the folder part before it, slashes at its end aside: "a/b/" is "b" in
// "a", "/b" is "b" in "/", and "b" is "b" in no folder part. The last part is what a file system
// judges as a name; the folder part is where it is looked for.
struct PathParts
{
    QByteArrayView folder; // empty where no "/" comes before the last part
    QByteArrayView last;
    bool inFolder = false; // a "/" comes before the last part
};

inline PathParts SplitPath(QByteArrayView path)
{
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    const qsizetype slash = path.lastIndexOf('/');
    PathParts parts;
    parts.last = path.sliced(slash + 1);
    parts.inFolder = slash >= 0;
    if (parts.inFolder)
        parts.folder = path.first(slash > 0 ? slash : 1);
    return parts;
}
