// A small text markup for the documents shipped in the installation folder
// (the user's manual docs/manual.md, and data/docs/*.md), turned into a
// ".docx" document by the program's own writer. One line is one block:
//
//   %% a comment                      left out
//   %header TEXT / %footer TEXT        the page header / footer, centred;
//                                      "{page}" in them is the page number
//   # Title                            the document title
//   ## Heading / ### Heading           headings of two levels
//   - item                             a bullet item
//   1. item                            a numbered item (the number as written)
//   $ formula                          a formula, centred
//   | a | b |                          a table row; a row of dashes such as
//   |--3--|-----|                      |---|---| makes the rows above it the
//                                      table's heading rows, and a number in
//                                      a dash cell is the column width in cm
//   anything else                      a paragraph
//
// Blank lines separate nothing and are left out. Inside a line, **bold**
// is bold, ~2~ a subscript and a backslash takes the next character as it
// is (\*, \~, \\).
#pragma once

#include <string>
#include <string_view>

#include "formats/docx.h"

namespace formats::markup {

formats::docx::Document parse(std::string_view source);

}  // namespace formats::markup
