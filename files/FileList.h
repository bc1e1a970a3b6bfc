#pragma once

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>

struct FileName
{
    QByteArray bytes; // exact name on disk, used for renaming
    QString text;     // decoded, for showing and matching
};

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

    void setCollationLocale(const QLocale& locale);

    QString folder() const;      // decoded, for showing
    QByteArray folderBytes() const; // as the system reports it
    QString mask() const;
    const QList<FileName>& names() const;
    int count() const;

    int currentIndex() const; // -1 when nothing is selected
    void setCurrentIndex(int index);

    void read();                          // Reading the folder
    void setMask(const QString& mask);    // Setting the mask
    void takePath(const QString& path);   // Taking a path

signals:
    void namesAboutToChange();
    void namesChanged();
    void currentIndexChanged(int index);
    // A reading has grown past 100 names; `longReadingFinished` always follows, also on failure.
    void longReadingStarted();
    void longReadingFinished();
};
