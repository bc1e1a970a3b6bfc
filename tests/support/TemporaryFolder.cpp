/*
 * Makes a uniquely named folder below a chosen temporary place and removes its tree on
 * destruction. For the nobody user it first narrows the candidate places to those whose whole path
 * that user may pass through. path_ is set only on success, so it serves as the sign of validity
 * and tells the destructor whether there is anything to remove.
 */
#include "TemporaryFolder.h"

#include "DiskFiles.h"

#include <QDir>
#include <QFile>

#include <cstdlib>
#include <ftw.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whether `nobody` may pass through every folder on the way to `path` and into it.
bool NobodyPassesThrough(const QByteArray& absolutePath, const passwd& nobody)
{
    // Grows one folder at a time: "/var/tmp" is tested as "/", "/var" and "/var/tmp".
    QByteArray step;
    const QByteArrayList parts = absolutePath.split('/');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // Skips the empty parts that doubled or trailing slashes leave.
        if (i > 0 && parts[i].isEmpty())
            continue;
        step += i == 0 ? QByteArray("/") : (step.endsWith('/') ? parts[i] : '/' + parts[i]);
        struct stat info;
        if (::stat(step.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
            return false;
        // Only one class of bits counts, the owner's before the group's before the others'. A
        // folder of mode 0700 owned by another user and group is tested for S_IXOTH and fails.
        const mode_t bit = info.st_uid == nobody.pw_uid   ? S_IXUSR
                           : info.st_gid == nobody.pw_gid ? S_IXGRP
                                                          : S_IXOTH;
        if (!(info.st_mode & bit))
            return false;
    }
    return true;
}

} // namespace

TemporaryFolder::TemporaryFolder(Reach reach)
{
    QByteArrayList places{QFile::encodeName(QDir::tempPath())};
    if (reach == Reach::Nobody) {
        if (::geteuid() != 0) {
            whyNot_ = QStringLiteral("acting as the user nobody needs root");
            return;
        }
        const passwd* nobody = ::getpwnam("nobody");
        if (!nobody) {
            whyNot_ = QStringLiteral("there is no user nobody");
            return;
        }
        places << "/tmp"
               << "/var/tmp"
               << "/dev/shm";
        QByteArrayList reachable;
        for (const QByteArray& place : places) {
            if (NobodyPassesThrough(place, *nobody))
                reachable << place;
        }
        if (reachable.isEmpty()) {
            whyNot_ = QStringLiteral("the user nobody can reach none of the temporary folders (%1)")
                          .arg(QString::fromLocal8Bit(places.join(", ")));
            return;
        }
        places = reachable;
    }
    QByteArray made = places.first() + "/kvilton-test-XXXXXX";
    // mkdtemp() writes the final name over the X's in this buffer.
    if (!::mkdtemp(made.data())) {
        whyNot_ = QStringLiteral("cannot make a folder in %1").arg(QFile::decodeName(places.first()));
        return;
    }
    path_ = made;
}

TemporaryFolder::~TemporaryFolder()
{
    if (path_.isEmpty())
        return;
    // A case may have locked a folder of its own; without root it must be opened to be emptied.
    const auto open = [](const char* entry, const struct stat* info, int type, FTW*) {
        // Adds the owner's rights and keeps the other bits: 0555 becomes 0755.
        if (type == FTW_D || type == FTW_DNR)
            ::chmod(entry, (info->st_mode & 07777) | S_IRWXU);
        return 0;
    };
    // FTW_PHYS does not follow links, so folders outside this tree keep their modes.
    if (::geteuid() != 0)
        ::nftw(path_.constData(), open, 16, FTW_PHYS);
    RemoveTree(path_);
}

QString TemporaryFolder::path() const
{
    return QFile::decodeName(path_);
}

// Check isValid() first: with an empty path, "a" would become "/a".
QString TemporaryFolder::filePath(const QString& relative) const
{
    return path() + u'/' + relative;
}
