#pragma once

#include "FileName.h"
#include "FolderError.h"
#include "FolderReading.h"
#include "ListOrder.h"
#include "ReadingQueue.h"

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

struct TakenPath;

// The file list's rules without a window: one folder, one mask, the sorted names, and the
// selected one. Every reading leaves the process's working directory on the folder.
//
// A reading's disk work (taking a path apart, opening the folder, reading and sorting it) runs on
// a thread of its own (ReadingQueue), which the caller waits for a short while: a reading that
// ends by then is applied at once, with the same signals as a reading on the caller's thread. One
// that does not leaves the list empty and reading (isReading) and is applied when it ends, on the
// list's thread, unless a newer reading (another folder, mask or order) has taken its place.
//
// A reading's failure is data: every reading the list starts itself (a mask, a path, an order,
// and one applied late) tells it as readingFailed, after the list has shown itself empty, and
// nothing that was to follow the reading happens; no exception leaves the list through Qt's
// delivery of events. read(), which its callers call directly, throws it instead.
class FileList : public QObject
{
    Q_OBJECT
public:
    // Starts on the working directory with the mask "*.*", unable to read until enabled.
    explicit FileList(QObject* parent = nullptr);
    ~FileList() override;

    // The list reads only once its window exists; before that, reading does nothing.
    void setReadingEnabled(bool enabled);
    bool readingEnabled() const;

    // The order of the next readings; by default the system's locale (English where that is C).
    void setCollationLocale(const QLocale& locale);
    QLocale collationLocale() const;

    // What the names are ordered by, and whether the order is turned round; the list is read again
    // in the new order, the selected file staying selected. The order by hand is forgotten.
    void setOrder(ListOrder order);
    ListOrder order() const;
    void setReversed(bool reversed);
    bool reversed() const;

    // Moves the name at `from` to the place `to`, the others closing up behind it, as the user
    // moves a row by hand; the selection goes with the name. The order so made holds for the
    // readings of the same folder and mask (after a batch and its undo), the names it does not know
    // coming after the others in the chosen order, until the folder, the mask or the order changes.
    // False when either place is outside the list or they are the same.
    bool moveName(int from, int to);
    bool hasOrderByHand() const;

    // In the order by date taken: whether the name at `index` had no date of taking and is placed
    // by the time of its last change instead.
    bool lacksDateTaken(int index) const;

    QString folder() const;         // decoded, for showing
    QByteArray folderBytes() const; // as the system reports it
    QString mask() const;
    const QList<FileName>& names() const;
    int count() const;

    int currentIndex() const; // -1 when nothing is selected
    void setCurrentIndex(int index);

    // Empties the list and lists the folder's files that the mask finds, sorted. Throws
    // FolderError, leaving the list empty, when the folder cannot be entered or read within the
    // short wait; a reading that fails later tells readingFailed.
    void read();
    // The same, for a caller inside Qt's delivery of events (a control's handler): a failure is
    // told as readingFailed, never thrown.
    void readAgain();
    // Whether a reading is still on its way: the list is empty until it comes.
    bool isReading() const;
    // How long in all the caller of a reading (read, setMask, takePath, setOrder, setReversed)
    // waits for it before it goes on without it: the time the reading has been at it, not counting
    // what it waited for a processor on a busy machine, and at most kLongestWait by the clock.
    static constexpr std::chrono::milliseconds kShortWait = ReadingQueue::kShortWait;
    static constexpr std::chrono::milliseconds kLongestWait = ReadingQueue::kLongestWait;
    // Called on a reading's own thread, with the folder, before the folder is opened: where a test
    // holds a reading, as a hung mount would.
    void setReadingHook(std::function<void(const QByteArray& folder)> hook);
    // A text that differs from the mask becomes the mask and the folder is read again.
    void setMask(const QString& mask);
    // Moves to the folder of a path: a folder, a file in a folder (selected, and made the mask when
    // the mask hides it), or a folder and a wildcard pattern (made the mask). A path without a
    // leading "/" is taken from the working directory. A folder that cannot be entered leaves the
    // list on its folder, read again, and reports nothing.
    void takePath(const QString& path);
    // The same for a path as the file system has it, which need not be UTF-8: the folder tree's.
    void takePathBytes(const QByteArray& path);

signals:
    void namesAboutToChange();
    void namesChanged();
    void currentIndexChanged(int index);
    // Around moveName: `to` is the name's place afterwards.
    void nameAboutToMove(int from, int to);
    void nameMoved(int from, int to);
    // A reading has grown past 100 names; `longReadingFinished` always follows, also on failure.
    void longReadingStarted();
    void longReadingFinished();
    // A reading did not end within the short wait (true), or the one on its way has come (false).
    void readingChanged(bool reading);
    // A reading the list started itself could not enter or read its folder; the list is empty.
    void readingFailed(const FolderError& failure);

private:
    class ReadingScope;
    using Failure = std::optional<FolderError>;

    // A reading applied at once hands back its failure; `then` follows a reading that succeeded.
    Failure startReading(std::function<Failure()> then);
    FolderReading::Result takeReading(bool late);
    Failure finishReading(FolderReading::Result result, bool late);
    Failure finishTaking(TakenPath taken, bool late);
    Failure takeMask(const QString& mask);
    void tell(const Failure& failure);
    void startSlowWait();
    void dropPending();
    void announceLongReading();
    void forgetOrderByHand();
    void readKeepingSelection();

    Failure takeLastPart(const QByteArray& lastPart, bool pattern);
    QByteArray pathOf(const QByteArray& name) const;
    int indexOf(const QByteArray& name) const;

    QByteArray folder_;
    QString mask_ = QStringLiteral("*.*");
    QList<FileName> names_;
    QByteArray namesFolder_; // the folder whose names names_ holds
    // The array of the list before last, emptied: no names, only its capacity, which the next
    // reading fills rather than growing a list of its own. Kept only up to a size
    // (FileNameOrder::Sorting::kRoomKeptUpTo); a huge list's goes.
    QList<FileName> emptiedList_;
    QList<FileName> parked_; // the names of names_ while a path taken is looked up
    int current_ = -1;
    bool readingEnabled_ = false;
    QLocale locale_;
    // The order and the sorting's buffers; a reading on its way holds them, and a dropped one
    // takes them along.
    std::shared_ptr<FolderReading::Tools> tools_;
    ListOrder listOrder_ = ListOrder::Name;
    bool reversed_ = false;
    // Whether names_ is in an order in which the next reading can take them over.
    FolderReading::NamesOrder namesOrder_;
    QList<QByteArray> byHand_; // the order set by hand, or empty
    QSet<QByteArray> undated_; // in the order by date taken, the names placed by their last change

    // What follows the reading on its way once applied.
    std::function<Failure()> afterReading_;
    bool reading_ = false;
    bool longAnnounced_ = false; // longReadingStarted was emitted for the reading on its way
    bool hadSelection_ = false;
    // The reading or the taking of a path on its way, its brief wait and its progress.
    ReadingQueue queue_;
};
