#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Names that share blocks of a page or so: their bytes one after the other in the order they are
// made, each ended by a NUL as a QByteArray's own are, and each name a QByteArray that points into
// its block and holds a reference to it, as a QByteArray with room before its bytes does. A name
// of 17 bytes made on its own took 48 bytes with the allocator's overhead, and 100,000 names as
// many allocations; here it takes 18 bytes. Qt copies a name out of its block before changing it
// while anyone else holds the block, and the block goes with its last name. Blocks of a page
// rather than one for all: a copy that grows keeps the room before its bytes (Qt's way, for
// strings that grow at both ends), which a name deep in one block of 2 MB would make a copy of
// 2 MB; and a name kept elsewhere (the history of a batch) keeps a page alive, not a whole list's.
class NameBlocks
{
public:
    // A name of these bytes, in the block in hand or a new one.
    QByteArray add(QByteArrayView bytes);

private:
    QByteArray block_;
    char* at_ = nullptr;
    qsizetype room_ = 0;
};
