// The icon files our writers make, read by independent readers from the distribution
// (icoutils' icotool, icnsutils' icns2png, Pillow), and files those tools make, read by ours.
#include "IconTestSupport.h"
#include "files/ICNSFile.h"
#include "files/iconObject.h"
#include "imaging/IconSizes.h"
#include "model/Document.h"
#include "model/Exports.h"
#include "support/DocumentPictures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

using namespace IconTest;

namespace {

// Listed in ascending order because the icotool listing is checked against this order: 16 must
// come back as index 1 and 256 as index 6. 512 is left out, and the document export test checks
// that no such entry is written.
const std::int32_t IcoSizes[] = {16, 24, 32, 48, 128, 256};
// 24 has no entry here, and the document export test checks that none is extracted at that size.
const std::int32_t IcnsSizes[] = {16, 32, 48, 128, 256, 512};

// Dumps every image of an ICO or ICNS file as raw RGBA, one file per width, with Pillow.
const char* PillowDump = R"(import sys
from PIL import IcoImagePlugin, IcnsImagePlugin
kind, path, out = sys.argv[1:4]
with open(path, "rb") as f:
    if kind == "ico":
        icon = IcoImagePlugin.IcoFile(f)
        sizes = [(w, h) for (w, h) in icon.sizes()]
    else:
        icon = IcnsImagePlugin.IcnsFile(f)
        sizes = [s for s in icon.itersizes() if s[2] == 1]
    for size in sizes:
        image = icon.getimage(size).convert("RGBA")
        with open("%s/%d.rgba" % (out, image.size[0]), "wb") as o:
            o.write(image.tobytes())
)";

// The extracted file of a size: the one whose name holds "_<size>x<size>x32".
std::string extracted(const fs::path& folder, std::int32_t size)
{
    // For size 16 the tag is "_16x16x32". The leading underscore keeps a longer number that ends
    // in the same digits from matching, and the trailing depth accepts the 32-bit extraction only.
    const std::string tag = "_" + std::to_string(size) + "x" + std::to_string(size) + "x32";
    // Directory order is unspecified and the first match wins, so this relies on the folder
    // holding one file per size. Each test therefore extracts into a fresh "x" folder.
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().find(tag) != std::string::npos)
            return entry.path().string();
    // An empty string means no match. Callers test for it before reading the file, and one test
    // expects it for a size that must be absent.
    return {};
}

// Compares pixels and alpha, reporting the first difference; with invisibleFree, the colour
// of fully transparent pixels (which some writers clear) is not compared.
void expectSameRgba(const Bytes& actual, const Bytes& expected, const std::string& what, bool invisibleFree = false)
{
    // Equal lengths are required first, since the loop indexes expected with positions taken from
    // actual. A failed ASSERT leaves only this helper; the calling test carries on with its next
    // statement.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        // i - i % 4 + 3 is the alpha byte of the pixel that holds byte i: for i = 9 it is 9 - 1 +
        // 3 = 11. Alpha bytes themselves (i % 4 == 3) are still compared, so a transparent pixel
        // must stay transparent.
        if (invisibleFree && i % 4 != 3 && expected[i - i % 4 + 3] == 0)
            continue;
        // ASSERT rather than EXPECT, so a wrong image yields one message instead of one for each
        // differing byte.
        ASSERT_EQ(actual[i], expected[i]) << what << ": pixel " << i / 4 << " channel " << i % 4;
    }
}

std::map<std::int32_t, PicturePtr> pictures(std::initializer_list<std::int32_t> sizes)
{
    std::map<std::int32_t, PicturePtr> out;
    for (std::int32_t s : sizes)
        out[s] = iconPicture(s);
    return out;
}

// A picture of few colours (for palette entries) with a mask of fully opaque and, with holes,
// fully transparent pixels, as palette icons hold them.
PicturePtr palettePicture(std::int32_t w, std::int32_t h, int colours, bool holes = true)
{
    auto picture = Picture::create(w, h);
    // Black in the mask means opaque, so the picture starts fully opaque and the loop only punches
    // holes.
    auto mask = Picture::create(w, h, Black);
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x) {
            // Runs of three pixels share a colour and each row shifts the sequence by one. With 5
            // colours, x = 7 and y = 2 give (2 + 2) % 5 = 4, which the next line turns into
            // rgb(160, 175, 52).
            const int k = (x / 3 + y) % colours;
            picture->setPixel(x, y, rgb(k * 40, 255 - k * 20, (k * 77) % 256));
            // About one pixel in seven becomes transparent, and the pattern moves from row to row:
            // (0, 0) is a hole, then (5, 1) because 5 + 2 = 7. The colour beneath is kept, which
            // is why expectSameOpaque ignores it.
            if (holes && (x + 2 * y) % 7 == 0)
                mask->setPixel(x, y, White);
        }
    picture->setMask(mask);
    return picture;
}

// Colours where the picture is opaque, and the mask, must match.
void expectSameOpaque(const Picture& actual, const Picture& expected, const std::string& what)
{
    // Both dimensions must match before the loops, which walk the expected size and read both
    // pictures at the same coordinates.
    ASSERT_EQ(actual.width(), expected.width()) << what;
    ASSERT_EQ(actual.height(), expected.height()) << what;
    // The mask is dereferenced on the next line, so a picture read back without one has to end the
    // check here.
    ASSERT_TRUE(actual.mask()) << what;
    // EXPECT lets the colour loop still run after a mask mismatch, so one failure can report both
    // problems.
    EXPECT_EQ(*actual.mask(), *expected.mask()) << what;
    for (std::int32_t y = 0; y < expected.height(); ++y)
        for (std::int32_t x = 0; x < expected.width(); ++x)
            if (expected.mask()->pixel(x, y) == Black) {
                // Which pixels count is decided by the expected mask, not the one read back, so a
                // reader that wrongly makes pixels transparent can't escape the colour check.
                ASSERT_EQ(actual.pixel(x, y), expected.pixel(x, y)) << what << " at " << x << "," << y;
            }
}

// The seven icons of a document, each a coloured disc on white, and the settings its window
// holds (grayscale edge blend, depth row "2"), so that every mask has a graded edge.
struct DiscDocument {
    // Built before the constructor body runs, so the settings are already in place when the
    // pictures are put in.
    Document document{{true, static_cast<std::int32_t>(Converter::ConverterType::grayScaleEdgeBlend), 1, 50}};
    DiscDocument()
    {
        // The position in IconSizes doubles as the icon index passed to put, so picture i has to
        // have the size IconSizes[i].
        for (std::size_t i = 0; i < IconSizes.size(); ++i) {
            const std::int32_t size = IconSizes[i];
            auto picture = Picture::create(size, size, White);
            // The centre lies between pixels when the size is even: size 16 gives c = 7.5 and r =
            // 6.4, so the disc is symmetric and leaves a white border on all sides.
            const double r = size * 0.4, c = (size - 1) / 2.0;
            for (std::int32_t y = 0; y < size; ++y)
                for (std::int32_t x = 0; x < size; ++x)
                    if ((x - c) * (x - c) + (y - c) * (y - c) <= r * r)
                        picture->row(y)[x] = rgb(x * 255 / size, 200 - y * 100 / size, 90);
            DocumentPictures::put(document, i, picture);
        }
    }

    // The export picture of the icon of that size.
    PicturePtr picture(std::int32_t size)
    {
        // Looks the icon up by width and hands its own index to exportPicture, so callers need not
        // know the order of the icons.
        for (const ImageItem& item : document.icons())
            if (item.width() == size)
                return document.exportPicture(static_cast<std::size_t>(item.index()));
        // Null when no icon has that width. Callers dereference the result directly, so they may
        // only ask for sizes the document holds.
        return nullptr;
    }
};

// Runs Pillow's dump of an icon file into a new folder "pil" of dir.
void pillowDump(const TempDir& dir, const char* kind, const std::string& file)
{
    // The script opens its output files inside this folder and does not create it, so it must
    // exist before Python runs. The results are named by width, such as pil/16.rgba.
    fs::create_directory(dir.path / "pil");
    // The end pointer comes from strlen, so the terminating zero is not written into the script.
    writeBytes(dir / "dump.py", Bytes(PillowDump, PillowDump + std::strlen(PillowDump)));
    int status = 0;
    const std::string out = run(std::string(python()) + " " + quoted(dir / "dump.py") + " " + kind + " " +
                                    quoted(file) + " " + quoted(dir / "pil") + " 2>&1",
                                &status);
    // The output includes standard error, so a Python traceback appears in the failure message.
    ASSERT_EQ(status, 0) << out;
}

} // namespace

// Writes one ICO file and checks it in two stages: the directory as icotool lists it, then the
// pixels as icotool and Pillow each decode them. Both decoders are compared with the source
// pictures rather than with each other.
TEST(IconTools, IcotoolAndPillowReadOurIco)
{
    REQUIRE_READERS("icotool", "Pillow");
    TempDir dir;
    iconObject icon = filledIcon();
    // Keyed by width so that the loop over IcoSizes can find the picture each decoded image came
    // from.
    const std::map<std::int32_t, PicturePtr> source{{16, icon.small},      {24, icon.WindowsToolBar},
                                                    {32, icon.Large},      {48, icon.Huge},
                                                    {128, icon.Thumbnail}, {256, icon.ResolutionIndependant}};
    ASSERT_TRUE(icon.SaveAsIcon(dir / "icon.ico"));

    int status = 0;
    // Standard error is not merged in here, because the list is compared as a whole with the
    // expected text and a stray warning would break the match.
    const std::string list = run("icotool -l " + quoted(dir / "icon.ico"), &status);
    ASSERT_EQ(status, 0) << list;
    std::string expected;
    int index = 1;
    for (std::int32_t s : IcoSizes) {
        // The first line reads "--icon --index=1 --width=16 --height=16 --bit-depth=32
        // --palette-size=0". Comparing the complete text also fixes the order of the images and
        // rules out extra ones.
        expected += "--icon --index=" + std::to_string(index++) + " --width=" + std::to_string(s) +
                    " --height=" + std::to_string(s) + " --bit-depth=32 --palette-size=0\n";
    }
    EXPECT_EQ(list, expected);

    fs::create_directory(dir.path / "x");
    run("icotool -x -o " + quoted(dir / "x") + " " + quoted(dir / "icon.ico") + " 2>&1", &status);
    ASSERT_EQ(status, 0);
    fs::create_directory(dir.path / "pil");
    writeBytes(dir / "dump.py", Bytes(PillowDump, PillowDump + std::strlen(PillowDump)));
    const std::string pil = run(std::string(python()) + " " + quoted(dir / "dump.py") + " ico " +
                                    quoted(dir / "icon.ico") + " " + quoted(dir / "pil") + " 2>&1",
                                &status);
    ASSERT_EQ(status, 0) << pil;

    for (std::int32_t s : IcoSizes) {
        // No pixels are exempted in this test: the colour beneath full transparency has to survive
        // as well.
        const Bytes want = rgbaOf(*source.at(s));
        const std::string png = extracted(dir.path / "x", s);
        ASSERT_FALSE(png.empty()) << "icotool extracted no " << s;
        // A failed decode becomes a null pointer, which the assertion after it reports before the
        // picture is used.
        const PicturePtr fromIcotool = Png::decode(readBytes(png)).valueOr(nullptr);
        ASSERT_TRUE(fromIcotool);
        expectSameRgba(rgbaOf(*fromIcotool), want, "icotool " + std::to_string(s));
        expectSameRgba(readBytes(dir / ("pil/" + std::to_string(s) + ".rgba")), want, "Pillow " + std::to_string(s));
    }
}

// Same scheme as the ICO test, but the listing is searched for element codes instead of being
// compared whole, so the order of the elements does not matter.
TEST(IconTools, Icns2pngAndPillowReadOurIcns)
{
    REQUIRE_READERS("icns2png", "Pillow");
    TempDir dir;
    auto source = pictures({16, 32, 48, 128, 256, 512});
    ICNSFile file;
    for (std::int32_t s : {512, 256, 128, 48, 32, 16})
        file.addImage(source[s]);
    ASSERT_TRUE(file.saveIcon(dir / "icon.icns"));

    int status = 0;
    const std::string list = run("icns2png -l " + quoted(dir / "icon.icns") + " 2>&1", &status);
    ASSERT_EQ(status, 0) << list;
    for (const char* code :
         {"'is32'", "'s8mk'", "'il32'", "'l8mk'", "'ih32'", "'h8mk'", "'it32'", "'t8mk'", "'ic08'", "'ic09'"})
        EXPECT_NE(list.find(code), std::string::npos) << code << " missing from\n" << list;
    // Sizes 16, 32, 48 and 128 each take two elements, colour and an 8-bit mask, while 256 and 512
    // take one each: 4 * 2 + 2 = 10. The total catches elements beyond those searched for above.
    EXPECT_NE(list.find("10 elements total"), std::string::npos) << list;

    fs::create_directory(dir.path / "x");
    const std::string x = run("icns2png -x -o " + quoted(dir / "x") + " " + quoted(dir / "icon.icns") + " 2>&1",
                              &status);
    ASSERT_EQ(status, 0) << x;
    fs::create_directory(dir.path / "pil");
    writeBytes(dir / "dump.py", Bytes(PillowDump, PillowDump + std::strlen(PillowDump)));
    const std::string pil = run(std::string(python()) + " " + quoted(dir / "dump.py") + " icns " +
                                    quoted(dir / "icon.icns") + " " + quoted(dir / "pil") + " 2>&1",
                                &status);
    ASSERT_EQ(status, 0) << pil;

    for (std::int32_t s : IcnsSizes) {
        const Bytes want = rgbaOf(*source[s]);
        const std::string png = extracted(dir.path / "x", s);
        ASSERT_FALSE(png.empty()) << "icns2png extracted no " << s << "\n" << x;
        const PicturePtr fromIcns2png = Png::decode(readBytes(png)).valueOr(nullptr);
        ASSERT_TRUE(fromIcns2png);
        expectSameRgba(rgbaOf(*fromIcns2png), want, "icns2png " + std::to_string(s));
        expectSameRgba(readBytes(dir / ("pil/" + std::to_string(s) + ".rgba")), want, "Pillow " + std::to_string(s));
    }
}

// The reverse direction: our PNG encoder supplies the input, icotool builds the ICO, and
// iconObject reads it. Each case makes a file with a single image, which must land in the property
// named for it.
TEST(IconTools, WeReadIcotoolFiles)
{
    REQUIRE_READERS("icotool");
    TempDir dir;
    struct Case {
        // Passed to icotool as it stands, and also parsed below for the expected depth, so it must
        // be either "-r" or "-b " followed by the number.
        const char* options;
        PicturePtr picture;
        bool exact; // graded alpha kept exactly (icotool clears invisible colours); else
                    // opaque colours and a two-level mask
        PicturePtr iconObject::*property;
    };
    // Colour counts have to fit the depth including transparency: 12 colours and transparent make
    // 13 of the 16 entries at 4 bits. The 16 by 24 picture shows that a non-square image is filed
    // by its width.
    const Case cases[] = {{"-b 32", iconPicture(48), true, &iconObject::Huge},
                          {"-b 32", palettePicture(16, 24, 5), false, &iconObject::small}, // not square
                          {"-b 8", palettePicture(32, 32, 12), false, &iconObject::Large},
                          {"-b 4", palettePicture(24, 24, 12), false, &iconObject::WindowsToolBar},
                          // icotool counts transparent as a colour: two opaque colours for 1 bit
                          {"-b 1", palettePicture(16, 16, 2, false), false, &iconObject::small},
                          {"-r", iconPicture(256), true, &iconObject::ResolutionIndependant}};
    int n = 0;
    for (const Case& c : cases) {
        const std::string what = std::string(c.options) + " " + std::to_string(c.picture->width());
        const std::string png = dir / ("in" + std::to_string(n) + ".png");
        // n advances only here, after the PNG name has used it, so in0.png goes with out0.ico.
        const std::string ico = dir / ("out" + std::to_string(n++) + ".ico");
        writeBytes(png, Png::encode(*c.picture));
        int status = 0;
        const std::string made = run("icotool -c -o " + quoted(ico) + " " + c.options + " " + quoted(png) + " 2>&1",
                                     &status);
        ASSERT_EQ(status, 0) << what << ": " << made;
        // "-b 32" gives "32" from position 3. "-r" is only two characters long, so substr(3) would
        // throw; it is handled separately and is expected to list as 32 bits.
        const std::string depth = std::string(c.options) == "-r" ? "32" : std::string(c.options).substr(3);
        // The space after the depth makes the match exact; without it, a search for depth 1 would
        // also accept 16.
        EXPECT_NE(run("icotool -l " + quoted(ico)).find("--bit-depth=" + depth + " "), std::string::npos) << what;
        iconObject icon(ico);
        EXPECT_FALSE(icon.Error) << what << ": " << icon.ErrorMessage;
        EXPECT_EQ(icon.FileFormat, iconObject::FormatICO);
        // The pointer to member selects the property this case should have filled, so one loop
        // body serves every size.
        const PicturePtr& read = icon.*c.property;
        ASSERT_TRUE(read) << what;
        if (c.exact) {
            expectSameRgba(rgbaOf(*read), rgbaOf(*c.picture), what, true);
        } else {
            expectSameOpaque(*read, *c.picture, what);
        }
    }
}

// Covers two situations: a file in which every element can be read, and one in which a readable
// element sits beside one that can't be decoded.
TEST(IconTools, WeReadPng2icnsFiles)
{
    REQUIRE_READERS("png2icns");
    TempDir dir;
    // Only the sizes matter here, since the loop below replaces every picture.
    auto source = pictures({16, 32, 48, 128, 256});
    // Opaque colours where the mask is graded would be premultiplied by some writers; keep
    // the comparison exact by giving these pictures two-level masks.
    for (auto& [size, picture] : source)
        picture = palettePicture(size, size, 200);
    std::string files;
    for (std::int32_t s : {16, 32, 48, 128}) {
        const std::string png = dir / ("p" + std::to_string(s) + ".png");
        writeBytes(png, Png::encode(*source[s]));
        // Each name brings its own leading space, so the list can be appended straight after the
        // output file in the command.
        files += " " + quoted(png);
    }
    int status = 0;
    std::string made = run("png2icns " + quoted(dir / "a.icns") + files + " 2>&1", &status);
    ASSERT_EQ(status, 0) << made;
    iconObject icon(dir / "a.icns");
    EXPECT_FALSE(icon.Error) << icon.ErrorMessage;
    EXPECT_EQ(icon.FileFormat, iconObject::FormatICNS);
    // The first entry spells out std::pair so that the element type can be deduced; the braced
    // entries after it convert to that type.
    for (auto [s, property] : {std::pair{16, &iconObject::small},
                               {32, &iconObject::Large},
                               {48, &iconObject::Huge},
                               {128, &iconObject::Thumbnail}}) {
        ASSERT_TRUE(icon.*property) << s;
        expectSameOpaque(*(icon.*property), *source[s], "png2icns " + std::to_string(s));
    }

    // Its 256-pixel element is JPEG 2000, which we do not decode: skipped with the error set.
    const std::string big = dir / "p256.png";
    writeBytes(big, Png::encode(*source[256]));
    // p16.png is left over from the loop above. The second file holds one element of each kind, so
    // it shows that a skipped image does not cost the others.
    made = run("png2icns " + quoted(dir / "b.icns") + " " + quoted(big) + " " + quoted(dir / "p16.png") + " 2>&1",
               &status);
    ASSERT_EQ(status, 0) << made;
    iconObject partial(dir / "b.icns");
    // Error does not mean that nothing was loaded: the 256 property stays empty while the 16-pixel
    // picture is present and correct.
    EXPECT_TRUE(partial.Error);
    EXPECT_FALSE(partial.ResolutionIndependant);
    ASSERT_TRUE(partial.small);
    expectSameOpaque(*partial.small, *source[16], "png2icns 16 beside 256");
}

// One document feeds all three export routes, and each result is compared with exportPicture for
// the same size. Each block has its own temporary folder, so the "x" and "pil" folders and the
// extracted names can't mix.
TEST(IconTools, TheReadersReadTheFilesADocumentExports)
{
    REQUIRE_READERS("icotool", "icns2png", "Pillow");
    DiscDocument discs;

    // ICO: every size but 512.
    {
        TempDir dir;
        iconObject ico;
        discs.document.setICOImages(ico);
        ASSERT_TRUE(ico.SaveAsIcon(dir / "export.ico"));
        int status = 0;
        const std::string list = run("icotool -l " + quoted(dir / "export.ico"), &status);
        ASSERT_EQ(status, 0) << list;
        // Checked in the listing because the loop below only visits sizes that should be there and
        // would not notice an extra one.
        EXPECT_EQ(list.find("--width=512"), std::string::npos) << list;
        fs::create_directory(dir.path / "x");
        run("icotool -x -o " + quoted(dir / "x") + " " + quoted(dir / "export.ico") + " 2>&1", &status);
        ASSERT_EQ(status, 0);
        pillowDump(dir, "ico", dir / "export.ico");
        for (std::int32_t s : IcoSizes) {
            const Bytes want = rgbaOf(*discs.picture(s));
            const std::string png = extracted(dir.path / "x", s);
            ASSERT_FALSE(png.empty()) << "icotool extracted no " << s << " from\n" << list;
            expectSameRgba(rgbaOf(*Png::decode(readBytes(png)).valueOr(nullptr)), want, "icotool " + std::to_string(s));
            expectSameRgba(readBytes(dir / ("pil/" + std::to_string(s) + ".rgba")), want,
                           "Pillow ICO " + std::to_string(s));
        }
    }
    // ICNS: every size but 24.
    {
        TempDir dir;
        ICNSFile icns;
        discs.document.addICNSImages(icns);
        ASSERT_TRUE(icns.saveIcon(dir / "export.icns"));
        int status = 0;
        const std::string list = run("icns2png -l " + quoted(dir / "export.icns") + " 2>&1", &status);
        ASSERT_EQ(status, 0) << list;
        // The same ten elements as in the direct ICNS test: two for each size up to 128, one each
        // for 256 and 512.
        EXPECT_NE(list.find("10 elements total"), std::string::npos) << list;
        fs::create_directory(dir.path / "x");
        const std::string x = run("icns2png -x -o " + quoted(dir / "x") + " " + quoted(dir / "export.icns") + " 2>&1",
                                  &status);
        ASSERT_EQ(status, 0) << x;
        EXPECT_EQ(extracted(dir.path / "x", 24), "");
        pillowDump(dir, "icns", dir / "export.icns");
        for (std::int32_t s : IcnsSizes) {
            const Bytes want = rgbaOf(*discs.picture(s));
            const std::string png = extracted(dir.path / "x", s);
            ASSERT_FALSE(png.empty()) << "icns2png extracted no " << s << "\n" << x;
            expectSameRgba(rgbaOf(*Png::decode(readBytes(png)).valueOr(nullptr)), want,
                           "icns2png " + std::to_string(s));
            expectSameRgba(readBytes(dir / ("pil/" + std::to_string(s) + ".rgba")), want,
                           "Pillow ICNS " + std::to_string(s));
        }
    }
    // PNG files, one per icon, as Export Image and Export All Images write them.
    {
        TempDir dir;
        // Unlike the icon dump, this script does not convert to RGBA but asserts the mode, so a
        // PNG written without an alpha channel fails. Each result is written beside its input with
        // ".rgba" appended.
        const char* script = R"(import sys
from PIL import Image
for path in sys.argv[1:]:
    image = Image.open(path)
    assert image.mode == "RGBA", image.mode
    with open(path + ".rgba", "wb") as o:
        o.write(image.tobytes())
)";
        writeBytes(dir / "read.py", Bytes(script, script + std::strlen(script)));
        std::string files;
        for (const ImageItem& item : discs.document.icons()) {
            // The comparison loop below rebuilds this name from the size alone, passing it as both
            // width and height, so the two calls must agree for the dump to be found.
            const std::string name = Exports::createImageFileName(item.width(), item.height(), "doc");
            writeBytes(dir / name, discs.document.pngData(static_cast<std::size_t>(item.index())));
            files += " " + quoted(dir / name);
        }
        int status = 0;
        const std::string out = run(std::string(python()) + " " + quoted(dir / "read.py") + files + " 2>&1", &status);
        ASSERT_EQ(status, 0) << out;
        // Runs over the full list the document was filled from, so 24 and 512, each missing from
        // one of the icon formats, are both checked here.
        for (const std::int32_t s : IconSizes) {
            const std::string name = Exports::createImageFileName(s, s, "doc");
            expectSameRgba(readBytes(dir / (name + ".rgba")), rgbaOf(*discs.picture(s)), "Pillow " + name);
        }
    }
}
