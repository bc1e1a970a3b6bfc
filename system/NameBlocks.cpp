#include "NameBlocks.h"

#include <algorithm>

void NameBlocks::newBlock(qsizetype needed)
{
    seal();
    // A page with the allocator's and Qt's headers.
    constexpr qsizetype kBlockBytes = 4096 - 64;
    block_ = QByteArray(std::max(kBlockBytes, needed), Qt::Uninitialized);
    // Written through while it is this block's alone: data() copies a block that is shared.
    at_ = block_.data();
    room_ = block_.size();
    // Each name takes a byte at least, its NUL: never more names than bytes.
    unused_ = int(room_);
    block_.data_ptr().d_ptr()->ref_.fetchAndAddRelaxed(unused_);
}

void NameBlocks::seal()
{
    // Ordered: the names' bytes are written before another holder can see the block's count fall.
    if (unused_ > 0)
        block_.data_ptr().d_ptr()->ref_.fetchAndAddOrdered(-unused_);
    unused_ = 0;
}
