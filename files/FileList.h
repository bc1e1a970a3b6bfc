#pragma once

#include "FileName.h"
#include "FileNameOrder.h"
#include "ListOrder.h"

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>

// The file list's rules without a window: one folder, one mask, the sorted names, and the
// selected one. Every reading leaves the process's working directory on the folder.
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
    // FolderError, leaving the list empty, when the folder cannot be entered or read.
    void read();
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

private:
    class ReadingScope;
    struct PathParts;

    void readNames(ReadingScope& scope);
    void readPattern(int folderFd, const QString& pattern, ReadingScope& scope);
    char* directoryBuffer();
    FileNameOrder::Sorting& sorting();
    void arrange(int folderFd);
    void forgetOrderByHand();
    void readKeepingSelection();

    PathParts splitPath(const QByteArray& target) const;
    void moveTo(const QByteArray& folder);
    void takeLastPart(const PathParts& parts);
    QByteArray pathOf(const QByteArray& name) const;
    int indexOf(const QByteArray& name) const;

    QByteArray folder_;
    QString mask_ = QStringLiteral("*.*");
    QList<FileName> names_;
    QByteArray namesFolder_; // the folder whose names names_ holds
    QList<FileName> room_;   // empty, with the room of an earlier list
    int current_ = -1;
    bool readingEnabled_ = false;
    FileNameOrder order_;
    FileNameOrder::Sorting sorting_{order_};
    std::unique_ptr<char[]> directoryBuffer_;
    ListOrder listOrder_ = ListOrder::Name;
    bool reversed_ = false;
    // The order by numbers sorts each name by a key of its text (NumberOrderKey) on its own, so
    // that the order by name stays as it is.
    FileNameOrder::Sorting numberSorting_{order_, true};
    QString numberKey_;
    // Whether names_ is in the plain order by name, in which the next reading can take its names.
    bool namesByName_ = true;
    bool namesByNumbers_ = true;       // the same for the order by numbers
    bool namesByNameReversed_ = false; // in the order by name turned round
    QList<QByteArray> byHand_;         // the order set by hand, or empty
    QSet<QByteArray> undated_;         // in the order by date taken, the names placed by their last change
};
