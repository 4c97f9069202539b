// Progress reports of long reads and writes.
#pragma once

#include <cstddef>
#include <functional>

namespace formats {

// Called now and then during long reads and writes; may be empty. The
// fraction done/total is what counts (the units are the operation's own);
// `total` is 0 when the amount of work is not known in advance.
using Progress = std::function<void(std::size_t done, std::size_t total)>;

}  // namespace formats
