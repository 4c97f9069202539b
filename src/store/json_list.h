// A JSON list in the form of calc::Json::dump(2): UTF-8, indented by two
// spaces, keys in insertion order, a text that is not UTF-8 given with
// U+FFFD for its bad bytes; made an element at a time, so that a long list
// is never held as values.
#pragma once

#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "calc/json.h"

namespace store {

class JsonListText {
  public:
    JsonListText();
    ~JsonListText();
    JsonListText(const JsonListText&) = delete;
    JsonListText& operator=(const JsonListText&) = delete;

    // Appends an element's text.
    void add(const calc::Json& element);
    // The same for an element no longer needed, which is freed as it goes.
    void add(calc::Json&& element);
    // Drops every element.
    void clear();
    std::size_t size() const { return count_; }
    // The list's text, byte for byte that of dump(2) of the list of the
    // elements, and a line break.
    void write(std::ostream& out) const;

  private:
    struct Writer;
    std::string& piece();
    void value(const calc::Json& value, unsigned indent, std::string& out);
    void text(const std::string& text, std::string& out);
    void real(double x, std::string& out);

    std::unique_ptr<Writer> writer_;
    // The text in pieces of a few megabytes: no copy as it grows.
    std::vector<std::string> pieces_;
    std::size_t count_ = 0;
};

}  // namespace store
