// GDAL as the geo functions use it: its drivers registered once, and its
// messages kept from the terminal while a call is under way, the last one
// given as the reason of a failure. Only the geo folder's sources include
// this header.
#pragma once

#include <string>

namespace geo::gdal {

// Registers GDAL's drivers, once for the process.
void register_drivers();

// While one lives, GDAL's errors on this thread are kept, not printed.
class QuietErrors {
  public:
    QuietErrors();
    ~QuietErrors();
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;
    // The last error GDAL gave on this thread, or `otherwise` when none.
    std::string last(const std::string& otherwise) const;
};

}  // namespace geo::gdal
