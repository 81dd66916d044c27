#pragma once

// Qt's PDF writer takes two buffers of about 16 MB for every page it finishes and frees them
// again. glibc gives freed memory at the top of its heap back to the system once more than its
// trim threshold is free there, so with the thresholds a process starts with, every page returned
// those buffers and faulted them in anew: about half the time of a long report. A program that
// writes PDFs calls this once at its start.
namespace PdfHeap {

// Fixes glibc's thresholds where its own adjustment to large blocks would end: blocks up to
// 32 MB come from the heap, and the heap shrinks only once 64 MB at its top are free. Freed
// memory kept that way stays resident only where it was written.
void keepPageBuffers();

} // namespace PdfHeap
