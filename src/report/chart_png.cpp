#include "report/chart_png.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace report {

namespace {

void put32(std::string& out, std::uint32_t value) {
    out += static_cast<char>(value >> 24);
    out += static_cast<char>(value >> 16);
    out += static_cast<char>(value >> 8);
    out += static_cast<char>(value);
}

// A chunk: its length, type, data and the CRC of type and data.
void chunk(std::string& out, const char* type, const unsigned char* data, std::size_t size) {
    put32(out, static_cast<std::uint32_t>(size));
    const std::size_t start = out.size();
    out.append(type, 4);
    out.append(reinterpret_cast<const char*>(data), size);
    const auto* typed = reinterpret_cast<const Bytef*>(out.data() + start);
    put32(out, static_cast<std::uint32_t>(crc32(0, typed, static_cast<uInt>(size + 4))));
}

// The colours of an image of at most 256 of them.
using Palette = std::vector<QRgb>;

// The index of each colour in the palette, found by open addressing.
class ColourIndex {
  public:
    explicit ColourIndex(Palette& palette) : palette_(palette) {
        palette_.clear();
        seen_.fill(-1);
    }

    // The colour's index, a new one for a colour not seen before; -1 when
    // the palette is full.
    int operator()(QRgb colour) {
        std::size_t slot = (colour * 2654435761U) >> 22 & (kSlots - 1);
        while (seen_[slot] >= 0 && palette_[static_cast<std::size_t>(seen_[slot])] != colour)
            slot = (slot + 1) & (kSlots - 1);
        if (seen_[slot] < 0) {
            if (palette_.size() == 256) return -1;
            seen_[slot] = static_cast<std::int16_t>(palette_.size());
            palette_.push_back(colour);
        }
        return seen_[slot];
    }

  private:
    static constexpr std::size_t kSlots = 1024;
    Palette& palette_;
    std::array<std::int16_t, kSlots> seen_{};
};

// The rows of an image of at most 256 colours as PNG stores them, each
// after its filter byte, into `rows`: palette indices, the first row as they
// are, every other as their difference from the row above (a pixel like the
// one above gives 0). False, with the palette emptied, for more colours.
bool indexed_rows(const QImage& image, Palette& palette, std::vector<unsigned char>& indices,
                  std::vector<unsigned char>& rows) {
    const auto width = static_cast<std::size_t>(image.width());
    const auto height = static_cast<std::size_t>(image.height());
    rows.resize(height * (width + 1));
    indices.assign(width, 0);  // of the row above
    ColourIndex index_of(palette);
    const QRgb* above = nullptr;
    for (std::size_t y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(static_cast<int>(y)));
        unsigned char* to = rows.data() + y * (width + 1);
        *to++ = y == 0 ? 0 : 2;  // filter none, up
        std::size_t x = 0;
        while (x < width) {
            // Four pixels like those above at once.
            if (above && x + 4 <= width && std::memcmp(row + x, above + x, 4 * sizeof(QRgb)) == 0) {
                std::memset(to + x, 0, 4);
                x += 4;
                continue;
            }
            const std::size_t end = std::min(x + 4, width);
            for (; x < end; ++x) {
                if (above && row[x] == above[x]) {
                    to[x] = 0;
                    continue;
                }
                const int index = index_of(row[x] | 0xFF000000U);
                if (index < 0) {
                    palette.clear();
                    return false;
                }
                to[x] = static_cast<unsigned char>(index - indices[x]);
                indices[x] = static_cast<unsigned char>(index);
            }
        }
        above = row;
    }
    return true;
}

// The rows of any image as PNG stores them: RGB bytes, each row after the
// first as its difference from the row above.
void rgb_rows(const QImage& image, std::vector<unsigned char>& rows) {
    const auto width = static_cast<std::size_t>(image.width());
    const auto height = static_cast<std::size_t>(image.height());
    const std::size_t row_bytes = width * 3;
    rows.resize(height * (row_bytes + 1));
    for (std::size_t y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(static_cast<int>(y)));
        unsigned char* to = rows.data() + y * (row_bytes + 1);
        *to++ = y == 0 ? 0 : 2;
        for (std::size_t x = 0; x < width; ++x) {
            *to++ = static_cast<unsigned char>(qRed(row[x]));
            *to++ = static_cast<unsigned char>(qGreen(row[x]));
            *to++ = static_cast<unsigned char>(qBlue(row[x]));
        }
    }
    // The differences, from the last row up, so that each row still has
    // the row above as it was.
    for (std::size_t y = height; y-- > 1;) {
        unsigned char* row = rows.data() + y * (row_bytes + 1) + 1;
        const unsigned char* above = row - (row_bytes + 1);
        for (std::size_t i = 0; i < row_bytes; ++i)
            row[i] = static_cast<unsigned char>(row[i] - above[i]);
    }
}

// A zlib stream of one deflate block with the fixed codes, in which a byte
// is either written as it is or, with the bytes after it, as a repeat of the
// byte before (distance 1). Filtered chart rows are mostly long runs of
// zeros: this takes a fraction of the time a general deflater spends on them
// and stores them nearly as small.
class RunDeflater {
  public:
    RunDeflater() {
        // The fixed code of each literal, bits reversed (a code goes out
        // from its first bit), and of each length 3 to 258 with its extra
        // bits and the five zero bits of distance 1.
        for (unsigned v = 0; v < 256; ++v)
            literal_[v] =
                v < 144 ? Code{reversed(0x30 + v, 8), 8} : Code{reversed(0x190 + v - 144, 9), 9};
        static constexpr std::array<unsigned, 29> kBase = {
            3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
            31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
        static constexpr std::array<unsigned, 29> kExtra = {
            0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
        for (unsigned length = 3; length <= 258; ++length) {
            unsigned k = 28;
            while (kBase[k] > length || (k == 28 && length != 258)) --k;
            const unsigned symbol = 257 + k;
            const Code code = symbol < 280 ? Code{reversed(symbol - 256, 7), 7}
                                           : Code{reversed(0xC0 + symbol - 280, 8), 8};
            const std::uint32_t extra = length - kBase[k];
            length_[length] = {code.bits | extra << code.size, code.size + kExtra[k] + 5};
        }
    }

    // `data` as a zlib stream, into `out` (replacing what it held).
    void deflate(const std::vector<unsigned char>& data, std::vector<unsigned char>& out) {
        out.clear();
        out.reserve(data.size() / 4 + 64);
        out_ = &out;
        a_ = 1;
        b_ = 0;
        bits_ = 0;
        count_ = 0;
        out.push_back(0x78);  // deflate, 32 KB window
        out.push_back(0x01);  // no dictionary, fastest; the header checks
        put(0b011, 3);        // the last block, fixed codes
        const unsigned char* p = data.data();
        const std::size_t n = data.size();
        std::size_t i = 0;
        while (i < n) {
            if (i > 0 && p[i] == p[i - 1]) {
                // The run of the byte before, eight bytes at a time first.
                const unsigned char b = p[i - 1];
                const std::uint64_t pattern = 0x0101010101010101ULL * b;
                std::size_t end = i;
                std::uint64_t word = 0;
                while (end + 8 <= n && (std::memcpy(&word, p + end, 8), word == pattern)) end += 8;
                while (end < n && p[end] == b) ++end;
                std::size_t run = end - i;
                check_run(b, run);
                while (run >= 258 + 3 || run == 258) {
                    put(length_[258].bits, length_[258].size);
                    run -= 258;
                }
                if (run > 258) {  // 259 or 260: a shorter repeat and the rest
                    put(length_[run - 3].bits, length_[run - 3].size);
                    run = 3;
                }
                if (run >= 3) {
                    put(length_[run].bits, length_[run].size);
                } else {
                    for (; run > 0; --run) put(literal_[b].bits, literal_[b].size);
                }
                i = end;
                continue;
            }
            put(literal_[p[i]].bits, literal_[p[i]].size);
            check_byte(p[i]);
            ++i;
        }
        put(0, 7);  // the end of the block
        if (count_ > 0) flush_bits(true);
        const auto check = static_cast<std::uint32_t>(b_ << 16 | a_);
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<unsigned char>(check >> shift));
    }

  private:
    struct Code {
        std::uint32_t bits = 0;
        unsigned size = 0;
    };

    static std::uint32_t reversed(std::uint32_t code, unsigned size) {
        std::uint32_t out = 0;
        for (unsigned k = 0; k < size; ++k) out |= ((code >> k) & 1U) << (size - 1 - k);
        return out;
    }

    // The Adler-32 check of the data, a byte or a run of one byte at a time.
    static constexpr std::uint64_t kAdler = 65521;
    void check_byte(unsigned char v) {
        a_ = (a_ + v) % kAdler;
        b_ = (b_ + a_) % kAdler;
    }
    void check_run(unsigned char v, std::uint64_t r) {
        // After r bytes v: a grows by r·v, b by r·a + v·r(r+1)/2.
        const std::uint64_t triangle = (r * (r + 1) / 2) % kAdler;
        b_ = (b_ + (r % kAdler) * a_ + v * triangle) % kAdler;
        a_ = (a_ + (r % kAdler) * v) % kAdler;
    }

    void put(std::uint64_t bits, unsigned size) {
        bits_ |= bits << count_;
        count_ += size;
        if (count_ >= 32) flush_bits(false);
    }

    // Writes the whole bytes gathered; `all` also the last, partial one.
    void flush_bits(bool all) {
        while (count_ >= 8 || (all && count_ > 0)) {
            out_->push_back(static_cast<unsigned char>(bits_));
            bits_ >>= 8;
            count_ = count_ >= 8 ? count_ - 8 : 0;
        }
    }

    std::array<Code, 256> literal_{};
    std::array<Code, 259> length_{};
    std::vector<unsigned char>* out_ = nullptr;
    std::uint64_t a_ = 1;
    std::uint64_t b_ = 0;
    std::uint64_t bits_ = 0;
    unsigned count_ = 0;
};

// The deflater and buffers of a thread, kept from one picture to the next.
struct Encoder {
    RunDeflater deflater;
    std::vector<unsigned char> indices;
    std::vector<unsigned char> rows;
    std::vector<unsigned char> deflated;
    Palette palette;
};

}  // namespace

std::string png_bytes(const QImage& source) {
    const QImage image =
        source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32
            ? source
            : source.convertToFormat(QImage::Format_RGB32);
    thread_local Encoder encoder;
    if (!indexed_rows(image, encoder.palette, encoder.indices, encoder.rows))
        rgb_rows(image, encoder.rows);
    encoder.deflater.deflate(encoder.rows, encoder.deflated);
    const std::vector<unsigned char>& data = encoder.deflated;
    const bool indexed = !encoder.palette.empty();
    const auto width = static_cast<std::uint32_t>(image.width());
    const auto height = static_cast<std::uint32_t>(image.height());

    std::string out("\x89PNG\r\n\x1A\n", 8);
    out.reserve(data.size() + 1024);
    std::string header;
    put32(header, width);
    put32(header, height);
    header += static_cast<char>(8);                // bits per sample
    header += static_cast<char>(indexed ? 3 : 2);  // palette or RGB
    header.append(3, '\0');                        // deflate, adaptive filters, no interlace
    chunk(out, "IHDR", reinterpret_cast<const unsigned char*>(header.data()), header.size());
    if (indexed) {
        std::vector<unsigned char> plte;
        plte.reserve(encoder.palette.size() * 3);
        for (QRgb colour : encoder.palette) {
            plte.push_back(static_cast<unsigned char>(qRed(colour)));
            plte.push_back(static_cast<unsigned char>(qGreen(colour)));
            plte.push_back(static_cast<unsigned char>(qBlue(colour)));
        }
        chunk(out, "PLTE", plte.data(), plte.size());
    }
    if (image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0) {
        std::string density;
        put32(density, static_cast<std::uint32_t>(image.dotsPerMeterX()));
        put32(density, static_cast<std::uint32_t>(image.dotsPerMeterY()));
        density += static_cast<char>(1);  // per metre
        chunk(out, "pHYs", reinterpret_cast<const unsigned char*>(density.data()), density.size());
    }
    chunk(out, "IDAT", data.data(), data.size());
    chunk(out, "IEND", nullptr, 0);
    return out;
}

}  // namespace report
