// File names of the reports of many plots written into one folder.
#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>

namespace report {

// The first plot of a name keeps it; every later plot with the same name
// gets " (2)", " (3)", … before the extension, skipping any name already
// given out (a location may itself end in such a number). Names are
// compared byte for byte, as a Linux folder does.
class UniqueNames {
  public:
    std::string claim(const std::string& name);

  private:
    std::unordered_set<std::string> taken_;
    std::unordered_map<std::string, unsigned> next_;  // the next number to try for a name
};

}  // namespace report
