#pragma once
// JPEG files made in the tests, through libjpeg's encoder: pictures of a known content, and
// the pieces to cut them and to change what their headers declare.
#include "platform/pixels/Picture.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include <jpeglib.h>

namespace JpegFiles {

using Bytes = std::vector<std::uint8_t>;

enum class Colours { Rgb, Grey, Cmyk };

struct Options {
    bool progressive = false;
    Colours colours = Colours::Rgb;
    bool subsampled = true; // chroma at half resolution both ways (4:2:0); false: 4:4:4
    bool arithmetic = false;
    int quality = 90;
    bool adobe = true; // a CMYK file with Adobe's marker, its inks stored inverted
    // A progressive image of one scan a coefficient band of each component (64 a component):
    // the most scans a valid progression can have without successive approximation.
    bool scanPerCoefficient = false;
    int restartRows = 0; // a restart marker after every so many rows of MCUs
};

// The picture encoded; its pixels are given as rows(y) fills them, one 0x00RRGGBB a pixel.
template <typename Rows>
Bytes encode(std::uint32_t width, std::uint32_t height, const Options& options, Rows&& rows)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = width;
    info.image_height = height;
    switch (options.colours) {
    case Colours::Rgb:
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        break;
    case Colours::Grey:
        info.input_components = 1;
        info.in_color_space = JCS_GRAYSCALE;
        break;
    case Colours::Cmyk:
        info.input_components = 4;
        info.in_color_space = JCS_CMYK;
        break;
    }
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, options.quality, TRUE);
    info.arith_code = options.arithmetic ? TRUE : FALSE;
    info.restart_in_rows = options.restartRows;
    if (options.colours == Colours::Cmyk)
        info.write_Adobe_marker = options.adobe ? TRUE : FALSE;
    if (!options.subsampled && info.num_components > 1)
        for (int c = 0; c < info.num_components; ++c)
            info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    std::vector<jpeg_scan_info> script;
    if (options.progressive && options.scanPerCoefficient) {
        script.push_back({info.num_components, {0, 1, 2, 3}, 0, 0, 0, 0});
        for (int c = 0; c < info.num_components; ++c)
            for (int k = 1; k < 64; ++k)
                script.push_back({1, {c}, k, k, 0, 0});
        info.scan_info = script.data();
        info.num_scans = static_cast<int>(script.size());
    } else if (options.progressive) {
        jpeg_simple_progression(&info);
    }
    jpeg_start_compress(&info, TRUE);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * static_cast<std::size_t>(info.input_components));
    std::vector<Color> pixels(width);
    while (info.next_scanline < height) {
        rows(info.next_scanline, pixels.data());
        for (std::uint32_t x = 0; x < width; ++x) {
            const Color c = pixels[x];
            std::uint8_t* o = row.data() + static_cast<std::size_t>(x) * info.input_components;
            switch (options.colours) {
            case Colours::Rgb:
                o[0] = static_cast<std::uint8_t>(colorRed(c));
                o[1] = static_cast<std::uint8_t>(colorGreen(c));
                o[2] = static_cast<std::uint8_t>(colorBlue(c));
                break;
            case Colours::Grey:
                o[0] = static_cast<std::uint8_t>(colorGreen(c));
                break;
            case Colours::Cmyk: {
                // No black ink; each ink the opposite of its colour, inverted again for Adobe.
                const int inks[4] = {255 - colorRed(c), 255 - colorGreen(c), 255 - colorBlue(c), 0};
                for (int i = 0; i < 4; ++i)
                    o[i] = static_cast<std::uint8_t>(options.adobe ? 255 - inks[i] : inks[i]);
                break;
            }
            }
        }
        JSAMPROW rowPointer = row.data();
        jpeg_write_scanlines(&info, &rowPointer, 1);
    }
    jpeg_finish_compress(&info);
    Bytes bytes(out, out + size);
    jpeg_destroy_compress(&info);
    std::free(out);
    return bytes;
}

// A picture of one colour.
inline Bytes flat(std::uint32_t width, std::uint32_t height, Color colour, const Options& options = {})
{
    return encode(width, height, options, [&](std::uint32_t, Color* row) {
        for (std::uint32_t x = 0; x < width; ++x)
            row[x] = colour;
    });
}

// A picture of noise, which compresses badly: its data is long, and cutting it anywhere cuts
// pixels short.
inline Bytes noise(std::uint32_t width, std::uint32_t height, const Options& options = {})
{
    std::uint32_t state = 12345;
    return encode(width, height, options, [&](std::uint32_t, Color* row) {
        for (std::uint32_t x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            row[x] = state >> 8;
        }
    });
}

// A picture of smooth gradients, which an arithmetic coder's statistics learn to expect: cut
// short, its data leaves out little that the decoder could not make up.
inline Bytes gradient(std::uint32_t width, std::uint32_t height, const Options& options = {})
{
    return encode(width, height, options, [&](std::uint32_t y, Color* row) {
        for (std::uint32_t x = 0; x < width; ++x)
            row[x] = rgb(static_cast<int>(x / 4 % 256), static_cast<int>(y / 4 % 256), 0x40);
    });
}

// Where the first marker of the given kind begins (0xFF and the code), past the start-of-image
// marker; throws when there is none.
inline std::size_t markerAt(const Bytes& bytes, std::uint8_t code)
{
    std::size_t p = 2;
    while (p + 4 <= bytes.size() && bytes[p] == 0xFF) {
        if (bytes[p + 1] == code)
            return p;
        p += 2 + (std::size_t{bytes[p + 2]} << 8 | bytes[p + 3]);
    }
    throw std::runtime_error("no such marker before the image data");
}

// Where each scan header begins. Entropy-coded data never holds 0xFF followed by the code.
inline std::vector<std::size_t> scanHeaders(const Bytes& bytes)
{
    std::vector<std::size_t> out;
    for (std::size_t p = markerAt(bytes, 0xDA); p + 1 < bytes.size(); ++p)
        if (bytes[p] == 0xFF && bytes[p + 1] == 0xDA)
            out.push_back(p);
    return out;
}

// The bytes with the frame header (start-of-frame marker `frame`) declaring another size.
inline Bytes declaring(Bytes bytes, std::uint8_t frame, std::uint16_t width, std::uint16_t height)
{
    const std::size_t at = markerAt(bytes, frame);
    bytes[at + 5] = static_cast<std::uint8_t>(height >> 8);
    bytes[at + 6] = static_cast<std::uint8_t>(height);
    bytes[at + 7] = static_cast<std::uint8_t>(width >> 8);
    bytes[at + 8] = static_cast<std::uint8_t>(width);
    return bytes;
}

// The bytes up to the end of the first scan's header: the image data left out.
inline Bytes cutAfterScanHeader(const Bytes& bytes)
{
    const std::size_t at = markerAt(bytes, 0xDA);
    const std::size_t end = at + 2 + (std::size_t{bytes[at + 2]} << 8 | bytes[at + 3]);
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(end));
}

} // namespace JpegFiles
