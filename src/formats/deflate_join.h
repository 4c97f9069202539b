// Joining raw deflate streams made separately: a stream made non-final, so
// that another may follow it in the same zip entry. Not for use outside
// formats/deflate.
#pragma once

#include <string>

namespace formats::deflate {

// Makes the complete raw deflate stream `stream` (as libdeflate gives it:
// its final block padded with zero bits to a byte) end on a byte boundary
// without a final block: the final block's flag is cleared and an empty
// stored block follows it. Reads every block's codes to find the last one.
// False (and `stream` unchanged) when the stream does not read as deflate.
bool make_non_final(std::string& stream);

}  // namespace formats::deflate
