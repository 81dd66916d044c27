/*
 * On glibc only, keepPageBuffers tunes malloc through mallopt; on other C libraries the call does
 * nothing.
 */
#include "report/PdfHeap.h"

#include <cstdlib> // defines __GLIBC__ on glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace PdfHeap {

void keepPageBuffers()
{
#if defined(__GLIBC__)
    constexpr int kMegabyte = 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, 32 * kMegabyte);
    mallopt(M_TRIM_THRESHOLD, 64 * kMegabyte);
#endif
}

} // namespace PdfHeap
