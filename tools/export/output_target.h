// The one file a command writes whole once the program's run is over (an
// animation, a web page): checked before the program runs, so that a bad
// name is found out at once, and then written in one go.
#pragma once

#include <cstddef>
#include <string>

namespace kelvane_export {

// Its folder must exist and take files, and the name must not be a folder's.
// kExitOk, with the interrupt report saying the file was not written; or
// kExitUsage after saying in one line what is wrong.
int PrepareOutputTarget(const std::string& path);

// Writes `size` bytes to `path` through an OutputFile: the file appears only
// complete, and from then on the interrupt report says it was written.
// kExitOk, or kExitWriteFailed after saying in one line why (nothing is left
// behind).
int WriteOutputTarget(const std::string& path, const void* data, size_t size);

}  // namespace kelvane_export
