/*
 * Checks how thumbnails are made, named and stored for the desktop's shared cache. A file's URI is
 * the link between the parts: fileUri computes it from the path, encode puts it into the PNG
 * beside the modification time, and fileName hashes it into the name of the cached file. The
 * helpers read PNG text back with libpng, build a picture with known transparency and change
 * environment variables for one scope. Writing is tested on real folders, for permissions as well
 * as for what a failed write leaves behind.
 */
#include "platform/storage/Thumbnail.h"
#include "files/IconTestSupport.h"
#include "platform/storage/AtomicFile.h"
#include "support/FileSizeLimit.h"
#include "support/PngReadBack.h"

#include <png.h>

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The text chunks of PNG bytes, read with libpng.
std::map<std::string, std::string> textChunks(const Bytes& bytes)
{
    // The read position in the bytes. libpng hands the pointer back to the read callback, so the
    // object must outlive the reading.
    struct Source {
        const Bytes* bytes;
        std::size_t at = 0;
    } source{&bytes};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::map<std::string, std::string> out;
    // libpng reports an error by jumping back to here, the callback's own png_error included. The
    // structures are freed, a failure is recorded and the caller gets an empty map.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        ADD_FAILURE() << "libpng refused the bytes";
        return out;
    }
    png_set_read_fn(png, &source, [](png_structp p, png_bytep data, png_size_t length) {
        auto* s = static_cast<Source*>(png_get_io_ptr(p));
        // This has to come before the copy: png_error does not return, so a truncated PNG never
        // makes memcpy read past the end of the bytes.
        if (s->at + length > s->bytes->size())
            png_error(p, "read past the end");
        std::memcpy(data, s->bytes->data() + s->at, length);
        s->at += length;
    });
    // Reading stops at the first image data, so the text chunks are found only if they stand
    // before the pixels.
    png_read_info(png, info);
    png_textp text = nullptr;
    int count = 0;
    png_get_text(png, info, &text, &count);
    for (int i = 0; i < count; ++i)
        out[text[i].key] = std::string(text[i].text, text[i].text_length);
    png_destroy_read_struct(&png, &info, nullptr);
    return out;
}

Bytes fileBytes(const fs::path& path)
{
    // The limit is 16 MiB. A failed read is recorded and gives empty bytes, so the calling test
    // runs on.
    const auto read = readWholeFile(path.string(), 1 << 24);
    EXPECT_TRUE(read) << path;
    return read ? Bytes(read->begin(), read->end()) : Bytes();
}

fs::perms permissionsOf(const fs::path& path)
{
    // The mask keeps the nine read, write and execute bits. A set-group-ID bit that a new folder
    // inherits from its parent would otherwise spoil the comparison.
    return fs::status(path).permissions() & fs::perms::all;
}

// An opaque square except for its top row. Black in the mask is opaque and grey(128) gives an
// alpha of 255 - 128 = 127.
PicturePtr halfTransparent(std::int32_t side)
{
    auto picture = Picture::create(side, side, 0x3366CC);
    auto mask = Picture::create(side, side, Black);
    for (std::int32_t x = 0; x < side; ++x)
        mask->setPixel(x, 0, grey(128));
    picture->setMask(mask);
    return picture;
}

// Sets an environment variable for the object's lifetime (unset: nothing).
struct ScopedEnv {
    std::string name;
    // Empty when the variable was not set before, so that the destructor removes it again instead
    // of leaving it set to an empty text.
    std::optional<std::string> saved;
    ScopedEnv(const char* n, const char* value) : name(n)
    {
        // The old value is copied before the change, since setenv may invalidate the pointer that
        // getenv returned.
        if (const char* old = std::getenv(n))
            saved = old;
        if (value)
            ::setenv(n, value, 1);
        else
            ::unsetenv(n);
    }
    ~ScopedEnv()
    {
        if (saved)
            ::setenv(name.c_str(), saved->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
};

} // namespace

TEST(Thumbnail, TheFileUriIsTheOneTheDesktopComputes)
{
    // The URIs as GLib's g_filename_to_uri gives them for these paths.
    const std::pair<std::string, std::string> cases[] = {
        {"/home/me/My Icons/a.qlr", "file:///home/me/My%20Icons/a.qlr"},
        {"/home/me/caf\xC3\xA9.qlr", "file:///home/me/caf%C3%A9.qlr"},
        {"/home/me/a#b.qlr", "file:///home/me/a%23b.qlr"},
        {"/home/me/100%.qlr", "file:///home/me/100%25.qlr"},
        {"/home/me/a;b[1].qlr", "file:///home/me/a%3Bb%5B1%5D.qlr"},
        {"/home/me/{x}.qlr", "file:///home/me/%7Bx%7D.qlr"},
        {"/home/me/why?.qlr", "file:///home/me/why%3F.qlr"},
        {"/home/me/a&b=c+d$e,f:g@h.qlr", "file:///home/me/a&b=c+d$e,f:g@h.qlr"},
        {"/home/me/-_.!~*'().qlr", "file:///home/me/-_.!~*'().qlr"},
        {"/home/me/tab\t\"<>\\^`|.qlr", "file:///home/me/tab%09%22%3C%3E%5C%5E%60%7C.qlr"},
        {"/home/me/\xFF\x7F.qlr", "file:///home/me/%FF%7F.qlr"},
    };
    // Escaping goes byte by byte with upper-case hex digits: a space becomes %20, and 0xFF becomes
    // %FF although it is not valid UTF-8.
    for (const auto& [path, uri] : cases)
        EXPECT_EQ(Thumbnail::fileUri(path), uri) << path;
}

TEST(Thumbnail, CarriesTheUriAndMTimeBesideThePixels)
{
    const PicturePtr picture = halfTransparent(8);
    const Bytes bytes = Thumbnail::encode(*picture, "file:///home/me/My%20Icons/a.qlr", 1700000000);
    const auto text = textChunks(bytes);
    EXPECT_EQ(text.at("Thumb::URI"), "file:///home/me/My%20Icons/a.qlr");
    EXPECT_EQ(text.at("Thumb::MTime"), "1700000000");
    std::uint32_t w = 0, h = 0;
    const auto rgba = PngReadback::readRgba(bytes, &w, &h);
    ASSERT_EQ(w, 8u);
    ASSERT_EQ(h, 8u);
    // The colour 0x3366CC comes back unchanged beside an alpha of 127, so it is not multiplied by
    // the alpha.
    EXPECT_EQ((std::vector<std::uint8_t>(rgba.begin(), rgba.begin() + 4)),
              (std::vector<std::uint8_t>{0x33, 0x66, 0xCC, 127}));
    // A row is 8 pixels of 4 bytes, so this is the alpha of the first pixel in the second row,
    // which the mask leaves opaque.
    EXPECT_EQ(rgba[8 * 4 + 3], 255);
}

TEST(Thumbnail, WrittenPrivatelyAndWholeOrNotAtAll)
{
    const IconTest::TempDir dir;
    // None of the three folders exists yet: write has to make the whole chain, each one open to
    // its owner only.
    const fs::path file = dir.path / "cache/thumbnails/normal/0123.png";
    const auto first = Thumbnail::write(file.string(), *halfTransparent(16), "file:///a.qlr", 5);
    ASSERT_TRUE(first) << first.why();
    for (const fs::path& folder : {dir.path / "cache", dir.path / "cache/thumbnails", file.parent_path()})
        EXPECT_EQ(permissionsOf(folder), fs::perms::owner_all) << folder;
    EXPECT_EQ(permissionsOf(file), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(textChunks(fileBytes(file)).at("Thumb::MTime"), "5");

    // A thumbnail that others could read is replaced by a private one.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    const auto second = Thumbnail::write(file.string(), *halfTransparent(16), "file:///a.qlr", 6);
    ASSERT_TRUE(second) << second.why();
    EXPECT_EQ(permissionsOf(file), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(textChunks(fileBytes(file)).at("Thumb::MTime"), "6");

    // A write cut short keeps the old thumbnail; a folder that cannot be made is an error.
    const Bytes before = fileBytes(file);
    bool written = true;
    {
        // 16 bytes do not even hold a PNG's signature and header, so the write must fail. The
        // block ends the limit before the file is read back and written to again.
        const FileSizeLimit limit(16);
        written = Thumbnail::write(file.string(), *halfTransparent(64), "file:///a.qlr", 7).ok();
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(fileBytes(file), before);
    // A single entry in the folder shows that the failed write left no temporary file beside the
    // old thumbnail.
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);
    // The parent of this path is a regular file, so the folder cannot be created.
    const auto belowAFile = Thumbnail::write((file / "below-a-file.png").string(), *halfTransparent(4), "file:///a", 1);
    ASSERT_FALSE(belowAFile);
    EXPECT_FALSE(belowAFile.why().empty());
    EXPECT_FALSE(Thumbnail::write("relative.png", *halfTransparent(4), "file:///a", 1));
}

TEST(Thumbnail, TheCacheFolderFollowsXdgCacheHome)
{
    // Set for the whole test, because the fallback folder is built from it and must not depend on
    // who runs the test.
    const ScopedEnv home("HOME", "/home/someone");
    {
        const ScopedEnv cache("XDG_CACHE_HOME", "/var/cache/me");
        EXPECT_EQ(Thumbnail::cacheFolder(), "/var/cache/me/thumbnails");
    }
    // Unset, empty and relative values all lead to the fallback. The cast gives the list one
    // element type, which a bare nullptr beside string literals would not.
    for (const char* unusable : {static_cast<const char*>(nullptr), "", "relative/cache"}) {
        const ScopedEnv cache("XDG_CACHE_HOME", unusable);
        EXPECT_EQ(Thumbnail::cacheFolder(), "/home/someone/.cache/thumbnails") << (unusable ? unusable : "unset");
    }
}

TEST(Thumbnail, ModificationTimeInSeconds)
{
    const IconTest::TempDir dir;
    const fs::path file = dir.path / "doc.qlr";
    ASSERT_TRUE(writeFileAtomically(file.string(), {}));
    // The first entry is the access time, the second the modification time. They differ, so
    // reading the wrong one shows, and the 999 nanoseconds must be dropped.
    const timespec times[2] = {{1600000000, 0}, {1600000123, 999}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    const auto seconds = Thumbnail::modificationTime(file.string());
    ASSERT_TRUE(seconds);
    EXPECT_EQ(*seconds, 1600000123);
    const auto missing = Thumbnail::modificationTime((dir.path / "missing").string());
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.why(),
              "Cannot read the time of \"" + (dir.path / "missing").string() + "\": No such file or directory");
}

// The desktop's own example: the thumbnails of file:///home/jens/photos/me.png.
TEST(Thumbnail, AFilesThumbnailsAreNamedAfterTheMd5OfItsUri)
{
    // The digest is taken over the URI's text, so a URI escaped in another way would give another
    // name and the desktop would not find the thumbnail.
    EXPECT_EQ(Thumbnail::fileName("file:///home/jens/photos/me.png"), "c6ee772d9e49320e97ec29a7eb5b1697.png");
}
