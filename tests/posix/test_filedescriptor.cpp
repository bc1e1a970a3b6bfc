/*
 * Checks an owner of a POSIX descriptor against the kernel's view of it: IsOpen asks the process's
 * own table, so a test sees the real close and not just what the owner says. Each test opens
 * /dev/null, hands the number to an owner and keeps a plain copy to ask about afterwards. A closed
 * number is soon given out again by the next open, so the copy must be asked about before anything
 * else is opened.
 */
#include "FileDescriptor.h"

#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Whether `fd` is an open descriptor of this process.
bool IsOpen(int fd)
{
    // errno is looked at only after fcntl has failed, so a stale value does no harm.
    return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

int OpenNull()
{
    return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

} // namespace

// Each descriptor is closed exactly once, by whoever holds it last.
class TestFileDescriptor : public QObject
{
    Q_OBJECT
private slots:
    void closesWhenItGoes()
    {
        const int fd = OpenNull();
        QVERIFY(IsOpen(fd));
        {
            const FileDescriptor owner(fd);
            QVERIFY(owner.isOpen());
            QCOMPARE(owner.get(), fd);
        }
        QVERIFY(!IsOpen(fd));
    }

    // A failed open's -1 is held as none, like an empty owner.
    void noneHoldsNothing()
    {
        const FileDescriptor empty;
        const FileDescriptor failed(::open("/nonexistent/file", O_RDONLY | O_CLOEXEC));
        for (const FileDescriptor* none : {&empty, &failed}) {
            QVERIFY(!none->isOpen());
            QCOMPARE(none->get(), -1);
        }
    }

    void movingHandsItOn()
    {
        const int fd = OpenNull();
        FileDescriptor first(fd);
        FileDescriptor second(std::move(first));
        // The owner moved from must hold none, or both would close the same number.
        QVERIFY(!first.isOpen());
        QCOMPARE(second.get(), fd);
        QVERIFY(IsOpen(fd));

        FileDescriptor third;
        third = std::move(second);
        QVERIFY(!second.isOpen());
        QCOMPARE(third.get(), fd);
        QVERIFY(IsOpen(fd));
        third.reset();
        QVERIFY(!IsOpen(fd));
    }

    void takingAnotherClosesTheOneHeld()
    {
        const int a = OpenNull();
        const int b = OpenNull();
        FileDescriptor owner(a);
        FileDescriptor other(b);
        owner = std::move(other);
        QVERIFY(!IsOpen(a));
        QCOMPARE(owner.get(), b);

        // b is still open here, so c gets another number; it may be a's, which is free again.
        const int c = OpenNull();
        owner.reset(c);
        QVERIFY(!IsOpen(b));
        QCOMPARE(owner.get(), c);
    }

    void movingOntoItselfKeepsIt()
    {
        const int fd = OpenNull();
        FileDescriptor owner(fd);
        FileDescriptor& same = owner;
        // An assignment that closed its own descriptor before taking the other's would lose fd
        // here.
        owner = std::move(same);
        QCOMPARE(owner.get(), fd);
        QVERIFY(IsOpen(fd));
    }
};

QTEST_GUILESS_MAIN(TestFileDescriptor)
#include "test_filedescriptor.moc"
