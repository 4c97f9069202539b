// The PNG form of a chart: what Qt (libpng) and zlib read back is the image,
// pixel for pixel, whether it has few colours (a palette) or many (RGB),
// with runs of every length the deflate stream writes in pieces.
#include "report/chart_png.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <QImage>
#include <cstdint>
#include <string>

namespace {

// The IDAT data inflated by zlib, which checks the stream's Adler-32; empty
// when zlib finds a fault. Also the colour type from IHDR.
std::string inflated_pixels(const std::string& png, int& colour_type) {
    std::string idat;
    auto u32 = [&](size_t at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(png[at])) << 24 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(png[at + 1])) << 16 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(png[at + 2])) << 8 |
               static_cast<unsigned char>(png[at + 3]);
    };
    std::uint32_t width = 0, height = 0;
    for (size_t at = 8; at + 12 <= png.size();) {
        const std::uint32_t size = u32(at);
        const std::string type = png.substr(at + 4, 4);
        if (type == "IHDR") {
            width = u32(at + 8);
            height = u32(at + 12);
            colour_type = static_cast<unsigned char>(png[at + 17]);
        }
        if (type == "IDAT") idat += png.substr(at + 8, size);
        at += 12 + size;
    }
    const size_t samples = colour_type == 3 ? 1 : 3;
    std::string out(static_cast<size_t>(height) * (width * samples + 1), '\0');
    uLongf out_size = out.size();
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &out_size,
                   reinterpret_cast<const Bytef*>(idat.data()), idat.size()) != Z_OK ||
        out_size != out.size())
        return {};
    return out;
}

void expect_round_trip(const QImage& image, int colour_type) {
    const std::string png = report::png_bytes(image);
    int type = -1;
    EXPECT_FALSE(inflated_pixels(png, type).empty());
    EXPECT_EQ(type, colour_type);
    const QImage back = QImage::fromData(reinterpret_cast<const uchar*>(png.data()),
                                         static_cast<int>(png.size()), "PNG");
    ASSERT_FALSE(back.isNull());
    ASSERT_EQ(back.size(), image.size());
    EXPECT_EQ(back.dotsPerMeterX(), image.dotsPerMeterX());
    int wrong = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (back.pixel(x, y) != image.pixel(x, y)) ++wrong;
    EXPECT_EQ(wrong, 0);
}

TEST(ChartPng, ImagesComeBackPixelForPixel) {
    {
        SCOPED_TRACE("few colours: runs of 1 to 800 in a row, rows like the one above");
        QImage image(800, 60, QImage::Format_RGB32);
        image.fill(Qt::white);
        image.setDotsPerMeterX(9843);
        image.setDotsPerMeterY(9843);
        const QRgb colours[] = {0xFFD33A2C, 0xFF3C9A48, 0xFF000000, 0xFFC8C8C8};
        for (int y = 0; y < 40; ++y) {
            // A run of y * 7 + 1 pixels (1, 8, …, 274: across the lengths
            // 258, 259, 260 and 261 the stream splits) then steps.
            const int run = y * 7 + 1;
            for (int x = 0; x < 800; ++x)
                image.setPixel(x, y, x < run ? colours[y % 4] : colours[(x / 3 + y) % 4]);
        }
        for (int run : {258, 259, 260, 261, 516, 517}) {
            const int y = 40 + run % 20;
            for (int x = 0; x < 800; ++x) image.setPixel(x, y, x < run ? colours[2] : colours[0]);
        }
        expect_round_trip(image, 3);
    }
    {
        SCOPED_TRACE("more than 256 colours");
        QImage image(300, 20, QImage::Format_RGB32);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 300; ++x)
                image.setPixel(x, y, qRgb(x % 256, y * 12, (x * y) % 256));
        expect_round_trip(image, 2);
    }
    {
        SCOPED_TRACE("one pixel");
        QImage image(1, 1, QImage::Format_RGB32);
        image.fill(Qt::black);
        expect_round_trip(image, 3);
    }
}

}  // namespace
