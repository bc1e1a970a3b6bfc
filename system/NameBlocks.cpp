#include "NameBlocks.h"

#include <algorithm>
#include <cstring>

QByteArray NameBlocks::add(QByteArrayView bytes)
{
    // A page with the allocator's and Qt's headers.
    constexpr qsizetype kBlockBytes = 4096 - 64;
    const qsizetype needed = bytes.size() + 1;
    if (room_ < needed) {
        block_ = QByteArray(std::max(kBlockBytes, needed), Qt::Uninitialized);
        // Written through while it is this block's alone: data() copies a block that is shared.
        at_ = block_.data();
        room_ = block_.size();
    }
    if (!bytes.isEmpty())
        std::memcpy(at_, bytes.data(), size_t(bytes.size()));
    at_[bytes.size()] = '\0';
    // The name's reference, taken before it adopts it: nothing in between can fail.
    const auto block = block_.data_ptr().d_ptr();
    block->ref_.ref();
    QByteArray name(QByteArray::DataPointer(block, at_, bytes.size()));
    at_ += needed;
    room_ -= needed;
    return name;
}
