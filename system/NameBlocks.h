#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstring>

// Names that share blocks of a page or so: their bytes one after the other in the order they are
// made, each ended by a NUL as a QByteArray's own are, and each name a QByteArray that points into
// its block and holds a reference to it, as a QByteArray with room before its bytes does. A name
// of 17 bytes made on its own took 48 bytes with the allocator's overhead, and 100,000 names as
// many allocations; here it takes 18 bytes. Qt copies a name out of its block before changing it
// while anyone else holds the block, and the block goes with its last name. Blocks of a page
// rather than one for all: a copy that grows keeps the room before its bytes (Qt's way, for
// strings that grow at both ends), which a name deep in one block of 2 MB would make a copy of
// 2 MB; and a name kept elsewhere (the history of a batch) keeps a page alive, not a whole list's.
//
// A block is given as many references as it could hold names when it is made, and those it did
// not hand out are given back when the next block is made or this maker goes: one atomic change a
// block rather than one a name, and a name let go at any time, an exception's unwinding included,
// never takes the block's count to nothing while names are still being made in it.
class NameBlocks
{
public:
    NameBlocks() = default;
    ~NameBlocks() { seal(); }
    NameBlocks(const NameBlocks&) = delete;
    NameBlocks& operator=(const NameBlocks&) = delete;

    // A name of these bytes, in the block in hand or a new one.
    QByteArray add(QByteArrayView bytes)
    {
        const qsizetype needed = bytes.size() + 1;
        if (room_ < needed)
            newBlock(needed);
        if (!bytes.isEmpty())
            std::memcpy(at_, bytes.data(), size_t(bytes.size()));
        at_[bytes.size()] = '\0';
        // One of the references taken for the block's names.
        --unused_;
        QByteArray name(QByteArray::DataPointer(block_.data_ptr().d_ptr(), at_, bytes.size()));
        at_ += needed;
        room_ -= needed;
        return name;
    }

private:
    // Gives back the block's references not handed out, and makes a block with room for `needed`.
    void newBlock(qsizetype needed);
    void seal();

    QByteArray block_;
    char* at_ = nullptr;
    qsizetype room_ = 0;
    int unused_ = 0; // references of the block not handed to a name yet
};
