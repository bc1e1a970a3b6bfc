#pragma once

#include <QByteArray>
#include <QString>

// A folder of the test's own, removed with everything in it when the object goes, however the test
// ended: by the bytes of the names, so that names which are not UTF-8 go too (QTemporaryDir leaves
// them behind). Made 0700, as QTemporaryDir makes its folders.
//
// ForNobody makes it where the `nobody` user can reach it: below the temporary folder where nobody
// may pass through that, otherwise below the first of /tmp, /var/tmp and /dev/shm where it may. A
// private temporary folder (0700, as a per-user one is) is never opened up for it. isValid() is
// false, with the reason in whyNot(), where there is no such place or the process cannot act as
// nobody.
class TemporaryFolder
{
public:
    enum class Reach { Owner, Nobody };

    explicit TemporaryFolder(Reach reach = Reach::Owner);
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    bool isValid() const { return !path_.isEmpty(); }
    QString whyNot() const { return whyNot_; }
    QString path() const;
    QString filePath(const QString& relative) const;
    QByteArray bytes() const { return path_; }

private:
    QByteArray path_;
    QString whyNot_;
};
