#pragma once

#include <QObject>

// Told from a reading's own thread how the reading gets on; the list hears it through a queued
// connection, which Qt drops with the list. It belongs to no thread, so that the reading, which
// may outlive the list, may be the last to let it go.
class ReadingProgress : public QObject
{
    Q_OBJECT
public:
    ReadingProgress() { moveToThread(nullptr); }

signals:
    // The reading numbered `reading` has grown past the names of a short reading.
    void longReading(unsigned reading);
};
