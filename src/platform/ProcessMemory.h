#pragma once
// How the process's heap gives memory back, for the batch tool's runs over huge files.

namespace vkr {

/// Has every freed block of 1 MB or more given back to the system at once. glibc otherwise
/// raises that bound to the size of each large block freed (up to 32 MB), so that the blocks
/// of a huge form's facts and trees then come from the heap, whose freed middle stays held:
/// 40 MB beside a 33 MB binary form. Does nothing where the heap has no such setting.
void ReturnLargeFreedBlocks();

}  // namespace vkr
