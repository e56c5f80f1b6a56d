#pragma once
// Shared fixtures of the icon file tests: a private temporary folder, file helpers, running
// the independent readers, and icon pictures with graded masks.
#include "files/iconObject.h"
#include "platform/pixels/Picture.h"
#include "platform/pixels/PngCodec.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/RegularFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace IconTest {

namespace fs = std::filesystem;

// A private folder under the system's temporary folder, removed with everything in it.
// Its name holds only letters, digits, '-' and '/', so it is safe inside a shell command.
struct TempDir {
    fs::path path;
    TempDir()
    {
        std::string t = (fs::temp_directory_path() / "quillary-icon-XXXXXX").string();
        if (::mkdtemp(t.data()))
            path = t;
    }
    ~TempDir()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string operator/(const std::string& name) const { return (path / name).string(); }
};

inline Bytes readBytes(const std::string& path)
{
    const auto read = readWholeFile(path, 1u << 26);
    EXPECT_TRUE(read) << path;
    return read ? Bytes(read->begin(), read->end()) : Bytes();
}

inline void writeBytes(const std::string& path, const Bytes& bytes)
{
    ASSERT_TRUE(writeFileAtomically(path, bytes)) << path;
}

// Runs a fixed command line (the caller builds it only from fixed text and TempDir paths,
// single-quoted) and returns its standard output; the exit status goes to *status.
inline std::string run(const std::string& command, int* status = nullptr)
{
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        if (status)
            *status = -1;
        return out;
    }
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    const int rc = ::pclose(pipe);
    if (status)
        *status = rc;
    return out;
}

inline std::string quoted(const std::string& path)
{
    return "'" + path + "'";
}

// The Debian Python, which has python3-pil (a user's own python3 on PATH may not).
inline const char* python()
{
    return "/usr/bin/python3";
}

// The readers of the list that are not installed, separated by spaces: programs by name, and
// "Pillow" for the Debian Python's PIL. Empty when every one is there.
inline std::string missingReaders(std::initializer_list<std::string> readers)
{
    std::string missing;
    for (const std::string& reader : readers) {
        const std::string probe = reader == "Pillow" ? std::string(python()) + " -c 'import PIL'"
                                                     : "command -v " + reader;
        int status = 0;
        run(probe + " >/dev/null 2>&1", &status);
        if (status != 0)
            missing += (missing.empty() ? "" : " ") + reader;
    }
    return missing;
}

// True where a missing reader must fail its tests rather than skip them: CI sets
// QUILLARY_REQUIRE_READERS, since it installs every reader.
inline bool readersRequired()
{
    const char* value = std::getenv("QUILLARY_REQUIRE_READERS");
    return value && *value && std::string(value) != "0";
}

} // namespace IconTest

// Skips the test, visibly, when one of the readers it needs is missing; fails it instead
// where every reader is required (CI).
#define REQUIRE_READERS(...)                                                                                           \
    do {                                                                                                               \
        const std::string missingReaders_ = IconTest::missingReaders({__VA_ARGS__});                                   \
        if (!missingReaders_.empty()) {                                                                                \
            if (IconTest::readersRequired())                                                                           \
                FAIL() << "missing: " << missingReaders_ << " (install the packages in scripts/packages.txt)";         \
            else                                                                                                       \
                GTEST_SKIP() << "missing: " << missingReaders_ << " (install the packages in scripts/packages.txt)";   \
        }                                                                                                              \
    } while (0)

namespace IconTest {

// An icon picture of size x size with varied colours, flat areas (so run-length coding has
// repeats to find) and a mask running through every grey level, the four levels around the
// AND-bitmap threshold included.
inline PicturePtr iconPicture(std::int32_t size)
{
    auto picture = Picture::create(size, size);
    auto mask = Picture::create(size, size);
    for (std::int32_t y = 0; y < size; ++y) {
        Color* p = picture->row(y);
        Color* m = mask->row(y);
        for (std::int32_t x = 0; x < size; ++x) {
            if (y < size / 4)
                p[x] = 0x3366CC; // a flat band
            else
                p[x] = rgb(x * 255 / size, y * 7 + x, (x * y) ^ 0x5A);
            m[x] = grey((x * 37 + y * 11 + size) % 256);
        }
    }
    const std::int32_t corner = size - 1;
    mask->setPixel(0, corner, grey(0));
    mask->setPixel(1 % size, corner, grey(127));
    mask->setPixel(2 % size, corner, grey(128));
    mask->setPixel(3 % size, corner, grey(255));
    picture->setMask(mask);
    return picture;
}

// An ICO-format iconObject holding an iconPicture in every size it writes; WindowsToolBar
// (which ICNS leaves out) only when asked.
inline iconObject filledIcon(bool withToolBar = true)
{
    iconObject icon;
    icon.ResolutionIndependant = iconPicture(256);
    icon.Thumbnail = iconPicture(128);
    icon.Huge = iconPicture(48);
    icon.Large = iconPicture(32);
    if (withToolBar)
        icon.WindowsToolBar = iconPicture(24);
    icon.small = iconPicture(16);
    icon.FileFormat = iconObject::FormatICO;
    return icon;
}

// Straight RGBA bytes of a picture with its mask (alpha = 255 - grey), rows from the top.
inline Bytes rgbaOf(const Picture& picture)
{
    Bytes out;
    for (std::int32_t y = 0; y < picture.height(); ++y)
        for (std::int32_t x = 0; x < picture.width(); ++x) {
            const Color c = picture.pixel(x, y);
            out.push_back(static_cast<std::uint8_t>(colorRed(c)));
            out.push_back(static_cast<std::uint8_t>(colorGreen(c)));
            out.push_back(static_cast<std::uint8_t>(colorBlue(c)));
            out.push_back(
                static_cast<std::uint8_t>(picture.mask() ? 255 - colorRed(picture.mask()->pixel(x, y)) : 255));
        }
    return out;
}

} // namespace IconTest
