// The PNG form of a drawn chart, made fast: a chart holds few colours and
// many rows that repeat the row above, which a palette image whose rows are
// each told apart from the row above stores in little time and space.
#pragma once

#include <QImage>
#include <string>

namespace report {

// `image` as the bytes of a PNG file, with its dots per metre. An image of
// at most 256 colours becomes an 8-bit palette image, any other an 8-bit RGB
// image (without alpha); every row after the first is stored as its
// difference from the row above, deflated at zlib's fastest level. Throws
// std::bad_alloc when memory runs out.
std::string png_bytes(const QImage& image);

}  // namespace report
