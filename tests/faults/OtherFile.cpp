/*
 * Replaces or overwrites the file at a path in one of four ways, which differ in whether the inode
 * and the directory entry change.
 */
#include "OtherFile.h"

#include "DiskFiles.h"

#include <fcntl.h>
#include <unistd.h>

bool PutOtherFile(OtherFile how, const QByteArray& path, const QByteArray& spare, const QByteArray& content)
{
    switch (how) {
    case OtherFile::MadeAnew:
        if (::unlink(path.constData()) != 0)
            return false;
        WriteFile(path, content);
        return true;
    case OtherFile::RenamedOnto:
        WriteFile(spare, content);
        return ::rename(spare.constData(), path.constData()) == 0;
    case OtherFile::HardLink:
        WriteFile(spare, content);
        // link refuses an existing name, so the path is freed first; dropping the spare leaves the
        // file one name.
        return ::unlink(path.constData()) == 0 && ::link(spare.constData(), path.constData()) == 0 &&
               ::unlink(spare.constData()) == 0;
    case OtherFile::WrittenInPlace: {
        // Without O_CREAT the file must exist, and it keeps its inode.
        const int fd = ::open(path.constData(), O_WRONLY | O_TRUNC);
        const bool written =
            fd >= 0 && ::write(fd, content.constData(), size_t(content.size())) == content.size();
        return ::close(fd) == 0 && written;
    }
    }
    return false;
}
