#pragma once
// Reads PNG bytes with libpng's simplified API, independently of the program's own codec.
#include <png.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace PngReadback {

// The image as straight 8-bit RGBA, row after row; *w and *h get its size.
inline std::vector<std::uint8_t> readRgba(const std::vector<std::uint8_t>& bytes, std::uint32_t* w, std::uint32_t* h)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    EXPECT_TRUE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()));
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> out(PNG_IMAGE_SIZE(image));
    EXPECT_TRUE(png_image_finish_read(&image, nullptr, out.data(), 0, nullptr));
    *w = image.width;
    *h = image.height;
    return out;
}

} // namespace PngReadback
