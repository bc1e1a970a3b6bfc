#pragma once

#include <malloc.h>

// Blocks of 128 KiB and more (the lists of a large folder's names, a batch's results) are taken
// from the system and given back to it when freed. By default glibc raises that bound each time
// such a block is freed; the next ones then come from the heap, where the small blocks of names
// made after them keep them from going back: the memory of one reading or batch stayed with the
// process after it, and the next one's came on top.
inline void GiveLargeBlocksBack()
{
    ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
}
