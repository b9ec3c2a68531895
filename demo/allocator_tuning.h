#pragma once

namespace velorin {

// Makes the C library keep freed memory for reuse instead of handing it back
// to the system after each large free. Writing a PDF allocates and frees a
// sheet's buffers of several hundred kilobytes for every sheet; by default
// each of them came fresh from the kernel (a new mapping, or the heap's top
// given back and taken again), and the page faults and zeroing took a third
// of a large export. Peak memory hardly grows: only memory already freed is
// kept, to be used again. Call once, at the start of the process, before
// other threads start.
void KeepFreedMemoryForReuse();

} // namespace velorin
