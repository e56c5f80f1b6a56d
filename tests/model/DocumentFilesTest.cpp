// The files a document writes: the document file with its desktop thumbnails, and the ICNS,
// ICO and PNG exports, each at the path it is given, saying why when it cannot, and the PNG
// file of an icon dragged out of its window.
#include "model/Document.h"

#include "files/QuillaryFile.h"
#include "files/iconObject.h"
#include "platform/pixels/PngCodec.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/Thumbnail.h"
#include "support/DescriptorLimit.h"
#include "support/DocumentPictures.h"
#include "support/FileSizeLimit.h"
#include "support/PatternPictures.h"
#include "support/PngChunks.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using DocumentPictures::put;
using PatternPictures::framedPattern;

std::span<const std::uint8_t> asBytes(const std::string& bytes)
{
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

void writeBytes(const fs::path& path, const std::string& bytes)
{
    ASSERT_TRUE(writeFileAtomically(path.string(), asBytes(bytes)));
}

// Edge blend, the edge depth row "3", transparency 70, fill on: none of the defaults.
constexpr SettingsState Edited{true, 1, 2, 70};

// A document with pictures in the 256, 48 and 24 pixel icons and the Edited settings, changed,
// as a user's edits leave it.
std::unique_ptr<Document> edited(int seed = 0)
{
    auto document = std::make_unique<Document>(Edited);
    put(*document, 1, framedPattern(256, 1 + seed));
    put(*document, 3, framedPattern(48, 2 + seed));
    put(*document, 5, framedPattern(24, 3 + seed));
    document->markChanged(true);
    return document;
}

// A document with a picture in every icon.
std::unique_ptr<Document> full()
{
    auto document = std::make_unique<Document>();
    for (std::size_t i = 0; i < IconSizes.size(); ++i)
        put(*document, i, framedPattern(IconSizes[i], static_cast<int>(i)));
    return document;
}

// Colours where opaque, and the opacity, of two pictures with masks.
void expectSameIcon(const Picture& actual, const Picture& expected, const std::string& what)
{
    ASSERT_EQ(actual.width(), expected.width()) << what;
    ASSERT_TRUE(actual.mask() && expected.mask()) << what;
    for (std::int32_t y = 0; y < expected.height(); ++y)
        for (std::int32_t x = 0; x < expected.width(); ++x) {
            const int alpha = maskOpacity(expected.mask()->pixel(x, y));
            ASSERT_EQ(maskOpacity(actual.mask()->pixel(x, y)), alpha) << what << " at " << x << "," << y;
            if (alpha == 255) {
                ASSERT_EQ(actual.pixel(x, y), expected.pixel(x, y)) << what << " at " << x << "," << y;
            }
        }
}

PicturePtr decodedFile(const fs::path& path)
{
    return Png::decode(asBytes(slurp(path))).valueOr(nullptr);
}

// The pictures of an ICO or ICNS file as our reader reads them, by width.
std::map<std::int32_t, PicturePtr> iconPictures(const fs::path& file)
{
    iconObject icon(file.string());
    EXPECT_FALSE(icon.Error) << icon.ErrorMessage;
    std::map<std::int32_t, PicturePtr> out;
    for (const PicturePtr& p :
         {icon.ResolutionIndependant, icon.Thumbnail, icon.Huge, icon.Large, icon.WindowsToolBar, icon.small})
        if (p)
            out[p->width()] = p;
    return out;
}

// The text chunks of PNG bytes.
std::map<std::string, std::string> textChunks(const std::string& png)
{
    std::map<std::string, std::string> out;
    for (const PngChunks::Chunk& chunk : PngChunks::split(PngChunks::Bytes(png.begin(), png.end()))) {
        if (chunk.type != "tEXt")
            continue;
        const std::string data(chunk.data.begin(), chunk.data.end());
        const std::size_t zero = data.find('\0');
        out[data.substr(0, zero)] = data.substr(zero + 1);
    }
    return out;
}

TEST(DocumentFiles, ASaveWritesTheTwelveBlocksInTheirOrder)
{
    for (const bool pictures : {true, false}) {
        SCOPED_TRACE(pictures ? "with pictures" : "all icons empty");
        const TempDir dir;
        const auto document = pictures ? edited() : std::make_unique<Document>();
        const fs::path file = dir.path / "Icons.Final.qlr";
        ASSERT_TRUE(document->saveFile(file.string(), "1.2.3 Development 4", (dir.path / "thumbnails").string()));

        const QuillaryFile read(slurp(file));
        ASSERT_EQ(read.getDataBlockCount(), 12);
        const std::vector<std::pair<std::string, std::int32_t>> names = {{"string", 1},
                                                                         {"image", 512},
                                                                         {"image", 256},
                                                                         {"image", 128},
                                                                         {"image", 48},
                                                                         {"image", 32},
                                                                         {"image", 24},
                                                                         {"image", 16},
                                                                         {"converterSetting", 0},
                                                                         {"edgeSetting", 0},
                                                                         {"transparencySetting", 0},
                                                                         {"fillSetting", 0}};
        for (int i = 0; i < 12; ++i) {
            const FileFormatDataPtr block = read.getDataBlock(i);
            EXPECT_EQ(std::pair(block->getName(), block->getId()), names[static_cast<std::size_t>(i)]) << i;
            EXPECT_EQ(block->getTag(), 0) << i;
        }
        EXPECT_EQ(read.getVersion(), "1.2.3 Development 4");
        for (std::size_t i = 0; i < IconSizes.size(); ++i) {
            const PicturePtr stored = read.getImage(IconSizes[i]);
            const PicturePtr& held = document->icon(i).image();
            ASSERT_EQ(stored == nullptr, held == nullptr) << IconSizes[i];
            if (held) {
                EXPECT_TRUE(*stored == *held) << IconSizes[i];
            }
        }
        const auto value = [&](int i) { return read.getDataBlock(i)->getData(); };
        if (pictures) {
            EXPECT_EQ(value(8), "1");
            EXPECT_EQ(value(9), "2"); // the row "3"
            EXPECT_EQ(value(10), "70");
            EXPECT_EQ(value(11), "true");
        }
        // Saving changes nothing of the document: its window marks it saved.
        EXPECT_EQ(document->isChanged(), pictures);
    }
}

// A document file that lacks a block loads that block's default: an icon without its picture
// is emptied (its reset copy gone), a setting without its block reads as zero or false.
TEST(DocumentFiles, ADocumentLackingABlockLoadsThatBlocksDefault)
{
    const TempDir dir;
    const auto source = edited();
    ASSERT_TRUE(source->saveFile((dir.path / "full.qlr").string(), "1.0", ""));
    const auto full = QuillaryFile::readFile((dir.path / "full.qlr").string()).valueOr(nullptr);
    ASSERT_EQ(full->getDataBlockCount(), 12);

    for (int left = 0; left < 12; ++left) {
        QuillaryFile lacking;
        for (int i = 0; i < 12; ++i)
            if (i != left)
                lacking.addDataBlock(full->getDataBlock(i));
        const std::string missing = full->getDataBlock(left)->getName() + " " +
                                    std::to_string(full->getDataBlock(left)->getId());
        SCOPED_TRACE(missing);
        // A changed document that held a picture in every icon and other settings before.
        Document document({false, 2, 3, 33});
        for (std::size_t i = 0; i < 7; ++i)
            put(document, i, framedPattern(IconSizes[i], 9));
        document.markChanged(true);
        document.load(DocumentContent::fromFile(lacking));

        SettingsState expected = Edited;
        if (missing == "converterSetting 0")
            expected.converter = 0;
        if (missing == "edgeSetting 0")
            expected.depth = 0;
        if (missing == "transparencySetting 0")
            expected.transparency = 0;
        if (missing == "fillSetting 0")
            expected.fill = false;
        EXPECT_EQ(document.settings(), expected);
        for (std::size_t i = 0; i < 7; ++i) {
            const bool lost = missing == "image " + std::to_string(IconSizes[i]);
            EXPECT_EQ(document.icon(i).hasData(), source->icon(i).hasData() && !lost) << i;
            if (document.icon(i).hasData()) {
                EXPECT_TRUE(*document.icon(i).image() == *source->icon(i).image()) << i;
            } else {
                EXPECT_EQ(document.icon(i).original(), nullptr) << i;
            }
        }
        EXPECT_FALSE(document.isChanged());
    }
}

// A save that fails leaves the file that was there as it was and no temporary file beside it,
// and says why, naming the file.
TEST(DocumentFiles, AFailedSaveKeepsTheOldFileAndSaysWhy)
{
    const TempDir dir;
    const fs::path doc = dir.path / "doc.qlr";
    const fs::path folder = dir.path / "folder.qlr"; // a folder with a file in it: not replaced
    fs::create_directories(folder / "inside");
    const auto saveInto = [&](Document& d, const fs::path& path) {
        return d.saveFile(path.string(), "1.0", (dir.path / "thumbnails").string());
    };
    struct Case {
        const char* what;
        std::function<Result<void>(Document&)> save;
        std::string explanation;
    };
    const Case cases[] = {
        {"no file can be made (no descriptor left)",
         [&](Document& d) {
             // UndefinedBehaviorSanitizer checks the type behind a virtual call when it first
             // meets it, reading the object's memory through a pipe that it cannot make once
             // no descriptor is left; it remembers the types it has checked. So a save that
             // fails for another reason shows it the objects of the error road first.
             {
                 const FileSizeLimit limit(64);
                 (void)saveInto(d, doc);
             }
             const DescriptorLimit noMoreFiles;
             return saveInto(d, doc);
         },
         "\u201Cdoc.qlr\u201D could not be saved: too many open files."},
        {"the write cut short by a file-size limit",
         [&](Document& d) {
             const FileSizeLimit limit(64);
             return saveInto(d, doc);
         },
         "\u201Cdoc.qlr\u201D could not be saved: the file is too large."},
        {"onto a folder", [&](Document& d) { return saveInto(d, folder); },
         "\u201Cfolder.qlr\u201D is a folder, not a regular file."},
        {"into a folder that does not exist", [&](Document& d) { return saveInto(d, dir.path / "missing/doc.qlr"); },
         "\u201Cdoc.qlr\u201D could not be saved: the folder \u201Cmissing\u201D does not exist."},
        {"a read-only document (no write permission bit at all: kept from root too)",
         [&](Document& d) {
             fs::permissions(doc, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
             auto saved = saveInto(d, doc);
             fs::permissions(doc, fs::perms::owner_read | fs::perms::owner_write);
             return saved;
         },
         "\u201Cdoc.qlr\u201D is read-only."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(saveInto(*edited(), doc));
        const std::string old = slurp(doc);
        const auto document = edited(5);
        const auto saved = c.save(*document);
        ASSERT_FALSE(saved);
        EXPECT_EQ(saved.why(), c.explanation);
        EXPECT_EQ(slurp(doc), old);
        EXPECT_TRUE(document->isChanged());
        EXPECT_TRUE(fs::is_directory(folder));
        EXPECT_EQ(namesIn(dir.path), (std::vector<std::string>{"doc.qlr", "folder.qlr", "thumbnails"}))
            << "a file left behind";
    }

    // A read-only folder, for an unprivileged user (root writes into any folder). The document
    // is that user's own: only the folder keeps it from being replaced.
    const TempDir ownDir;
    const fs::path& own = ownDir.path;
    ASSERT_TRUE(saveInto(*edited(), own / "doc.qlr"));
    const std::string old = slurp(own / "doc.qlr");
    ASSERT_TRUE(Unprivileged::giveToUser(own.string()) && Unprivileged::giveToUser((own / "doc.qlr").string()));
    fs::permissions(own, fs::perms::owner_read | fs::perms::owner_exec);
    Result<void> saved;
    {
        const Unprivileged::ThreadAsUser asUser;
        ASSERT_TRUE(asUser.active());
        saved = edited(5)->saveFile((own / "doc.qlr").string(), "1.0", "");
    }
    fs::permissions(own, fs::perms::owner_all);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.why(), "\u201Cdoc.qlr\u201D could not be saved: you do not have permission to write in the "
                           "folder \u201C" +
                               own.filename().string() + "\u201D.");
    EXPECT_EQ(slurp(own / "doc.qlr"), old);
}

TEST(DocumentFiles, ASavedDocumentGetsThumbnailsWithItsUriAndTime)
{
    const TempDir dir;
    const fs::path cache = dir.path / "cache" / "thumbnails";
    fs::create_directory(dir.path / "files");
    Document document;
    // A red square on white, in the middle half of the 512 icon.
    auto square = Picture::create(512, 512, White);
    for (std::int32_t y = 128; y < 384; ++y)
        std::fill(square->row(y) + 128, square->row(y) + 384, 0xFF0000);
    put(document, 0, square);
    put(document, 5, framedPattern(24, 2));
    // Named as the desktop names it: ";", "[", "]", the blank and "é" escaped.
    const fs::path file = dir.path / "files" / "a;b[1] \u00E9.qlr";
    ASSERT_TRUE(document.saveFile(file.string(), "1.0", cache.string()));
    const std::string uri = Thumbnail::fileUri((dir.path / "files").string()) + "/a%3Bb%5B1%5D%20%C3%A9.qlr";
    ASSERT_EQ(uri.find_first_of(";[] "), std::string::npos);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    for (const auto& [folder, side] : {std::pair{"normal", 128}, {"large", 256}, {"x-large", 512}}) {
        SCOPED_TRACE(folder);
        const fs::path thumb = cache / folder / Thumbnail::fileName(uri);
        const std::string bytes = slurp(thumb);
        const PicturePtr image = Png::decode(asBytes(bytes)).valueOr(nullptr);
        ASSERT_TRUE(image) << thumb;
        EXPECT_EQ(image->width(), side);
        EXPECT_EQ(image->height(), side);
        ASSERT_TRUE(image->mask());
        EXPECT_EQ(image->mask()->pixel(0, 0), White); // the white ground is transparent
        EXPECT_EQ(image->pixel(side / 2, side / 2), 0xFF0000u);
        EXPECT_EQ(maskOpacity(image->mask()->pixel(side / 2, side / 2)), 255);
        const auto text = textChunks(bytes);
        EXPECT_EQ(text.at("Thumb::URI"), uri);
        EXPECT_EQ(text.at("Thumb::MTime"), std::to_string(st.st_mtime));
        EXPECT_EQ(fs::status(thumb).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    }

    // A document's own path made absolute names the same thumbnails.
    const fs::path working = fs::current_path();
    fs::current_path(dir.path);
    fs::remove_all(cache);
    ASSERT_TRUE(document.saveFile("files/../files/a;b[1] \u00E9.qlr", "1.0", cache.string()));
    fs::current_path(working);
    EXPECT_TRUE(fs::exists(cache / "normal" / Thumbnail::fileName(uri)));

    // A thumbnail that cannot be written does not stop the save; a document without a
    // picture has none.
    EXPECT_TRUE(document.saveFile(file.string(), "1.0", file.string())); // a file, not a folder
    fs::remove_all(cache);
    ASSERT_TRUE(Document().saveFile(file.string(), "1.0", cache.string()));
    EXPECT_FALSE(fs::exists(cache));
}

// The exports take the document's settings as they are, also before the background pass has
// carried them to the icons, and write each icon that their files hold.
TEST(DocumentFiles, ExportsWriteTheIconsTheirFilesHoldWithTheCurrentSettings)
{
    const TempDir dir;
    const auto document = full();
    DocumentPictures::computeMasks(*document);
    SettingsState flat = document->settings();
    flat.converter = static_cast<std::int32_t>(Converter::ConverterType::flat);
    document->changeSettings(flat);
    document->markChanged(false);
    ImageItem fresh(16, 16);
    fresh.setImage(document->icon(6).image()->clone());
    fresh.drawMasks(flat);

    ASSERT_TRUE(document->exportICNS((dir.path / "out.icns").string()));
    ASSERT_TRUE(document->exportICO((dir.path / "out.ICO").string()));
    ASSERT_TRUE(document->exportImage(3, (dir.path / "icon48.png").string()));

    const auto icns = iconPictures(dir.path / "out.icns");
    const auto ico = iconPictures(dir.path / "out.ICO"); // the extension's case does not matter
    EXPECT_FALSE(fs::exists(dir.path / "out.ICO.ico"));
    std::vector<std::int32_t> icnsSizes, icoSizes;
    for (const auto& [size, p] : icns)
        icnsSizes.push_back(size);
    for (const auto& [size, p] : ico)
        icoSizes.push_back(size);
    // Our reader keeps 512 out of its properties: ICNS shows 16 to 256 here, ICO 16 to 256.
    EXPECT_EQ(icnsSizes, (std::vector<std::int32_t>{16, 32, 48, 128, 256}));
    EXPECT_EQ(icoSizes, (std::vector<std::int32_t>{16, 24, 32, 48, 128, 256}));
    for (std::size_t i = 1; i < 7; ++i) {
        const PicturePtr expected = document->exportPicture(i);
        expectSameIcon(*ico.at(IconSizes[i]), *expected, "ICO " + std::to_string(IconSizes[i]));
        if (IconSizes[i] != 24)
            expectSameIcon(*icns.at(IconSizes[i]), *expected, "ICNS " + std::to_string(IconSizes[i]));
    }
    expectSameIcon(*ico.at(16), *fresh.preview(), "the 16 icon with the new settings");
    const PicturePtr png48 = decodedFile(dir.path / "icon48.png");
    ASSERT_TRUE(png48);
    expectSameIcon(*png48, *document->exportPicture(3), "PNG 48");

    // Exporting is no change of the document.
    EXPECT_FALSE(document->isChanged());
}

TEST(DocumentFiles, AFailedExportSaysWhyAndKeepsTheOldFile)
{
    const TempDir dir;
    const auto document = edited();
    const std::string old = "old bytes";
    const std::pair<const char*, std::function<Result<void>(const fs::path&)>> exports[] = {
        {"a.icns", [&](const fs::path& p) { return document->exportICNS(p.string()); }},
        {"a.ico", [&](const fs::path& p) { return document->exportICO(p.string()); }},
        {"a.png", [&](const fs::path& p) { return document->exportImage(1, p.string()); }},
    };
    // Every export explains with its writer's reason, naming the file.
    for (const auto& [name, write] : exports) {
        SCOPED_TRACE(name);
        const std::string quoted = std::string("\u201C") + name + "\u201D";
        writeBytes(dir.path / name, old);
        Result<void> written;
        {
            const FileSizeLimit limit(64);
            written = write(dir.path / name);
        }
        ASSERT_FALSE(written);
        EXPECT_EQ(written.why(), quoted + " could not be saved: the file is too large.");
        EXPECT_EQ(slurp(dir.path / name), old);

        written = write(dir.path / "missing" / name);
        ASSERT_FALSE(written);
        EXPECT_EQ(written.why(), quoted + " could not be saved: the folder \u201Cmissing\u201D does not exist.");

        // A read-only file stays as it was.
        fs::permissions(dir.path / name, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        written = write(dir.path / name);
        ASSERT_FALSE(written);
        EXPECT_EQ(written.why(), quoted + " is read-only.");
        EXPECT_EQ(slurp(dir.path / name), old);
    }
    EXPECT_EQ(namesIn(dir.path), (std::vector<std::string>{"a.icns", "a.ico", "a.png"})) << "a file left behind";
}

TEST(DocumentFiles, AnIconFileWithoutAPictureIsNotWritten)
{
    // The only picture of each document is of a size the file does not hold.
    const TempDir dir;
    Document only512, only24;
    put(only512, 0, framedPattern(512, 4));
    put(only24, 5, framedPattern(24, 4));
    const auto ico = only512.exportICO((dir.path / "only512.ico").string());
    ASSERT_FALSE(ico);
    EXPECT_EQ(ico.why(), "An ICO file holds the 256, 128, 48, 32, 24 and 16 pixel icons; none of them has a picture.");
    const auto icns = only24.exportICNS((dir.path / "only24.icns").string());
    ASSERT_FALSE(icns);
    EXPECT_EQ(icns.why(),
              "An ICNS file holds the 512, 256, 128, 48, 32 and 16 pixel icons; none of them has a picture.");
    EXPECT_TRUE(namesIn(dir.path).empty());
}

// Export All Images writes a file for each icon that holds a picture, and asks only about a
// file that is there already: kept, or written where the answer says.
TEST(DocumentFiles, ExportAllImagesWritesEachPictureAndAsksOnlyAboutAnExistingFile)
{
    const TempDir dir;
    Document document;
    for (std::size_t i = 0; i < IconSizes.size(); ++i)
        if (IconSizes[i] != 128)
            put(document, i, framedPattern(IconSizes[i], static_cast<int>(i)));
    // Files of two of the names are there already: the 32 one, and the 128 one, whose icon is
    // empty.
    const std::string old = "old bytes";
    writeBytes(dir.path / "shop-image-32x32.png", old);
    writeBytes(dir.path / "shop-image-128x128.png", old);

    std::vector<std::string> asked;
    const auto keep = [&](const std::string& path) -> std::optional<std::string> {
        asked.push_back(path);
        return std::nullopt;
    };
    ASSERT_TRUE(document.exportAllImages(dir.path.string(), "shop", keep));
    EXPECT_EQ(asked, std::vector<std::string>{(dir.path / "shop-image-32x32.png").string()});
    EXPECT_EQ(slurp(dir.path / "shop-image-32x32.png"), old);
    EXPECT_EQ(slurp(dir.path / "shop-image-128x128.png"), old);
    for (std::size_t i = 0; i < IconSizes.size(); ++i) {
        if (IconSizes[i] == 32 || IconSizes[i] == 128)
            continue;
        const std::string name = "shop-image-" + std::to_string(IconSizes[i]) + "x" + std::to_string(IconSizes[i]) +
                                 ".png";
        const PicturePtr read = decodedFile(dir.path / name);
        ASSERT_TRUE(read) << name;
        expectSameIcon(*read, *document.exportPicture(i), name);
    }
    EXPECT_EQ(namesIn(dir.path).size(), 7u);

    // Asked about every file there, 128 aside: 512, 256, 48, then 32, which is written where
    // the answer says, its own name here.
    asked.clear();
    const auto replace32 = [&](const std::string& path) -> std::optional<std::string> {
        asked.push_back(fs::path(path).filename().string());
        if (path.ends_with("32x32.png"))
            return path;
        return std::nullopt;
    };
    ASSERT_TRUE(document.exportAllImages(dir.path.string(), "shop", replace32));
    EXPECT_EQ(asked,
              (std::vector<std::string>{"shop-image-512x512.png", "shop-image-256x256.png", "shop-image-48x48.png",
                                        "shop-image-32x32.png", "shop-image-24x24.png", "shop-image-16x16.png"}));
    EXPECT_NE(slurp(dir.path / "shop-image-32x32.png"), old);
    EXPECT_EQ(slurp(dir.path / "shop-image-128x128.png"), old);
}

TEST(DocumentFiles, ExportAllImagesGoesOnAfterFilesItCannotWriteAndNamesThem)
{
    const TempDir dir;
    const auto document = full();
    const auto name = [](int side) { return "p-image-" + std::to_string(side) + "x" + std::to_string(side) + ".png"; };
    const auto writeThere = [](const std::string& path) -> std::optional<std::string> { return path; };

    // A read-only file of the 256 name: kept, and the six other files are written.
    const std::string old = "old bytes";
    writeBytes(dir.path / name(256), old);
    fs::permissions(dir.path / name(256), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const auto written = document->exportAllImages(dir.path.string(), "p", writeThere);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.why(), std::vector<std::string>{"\u201Cp-image-256x256.png\u201D is read-only."});
    EXPECT_EQ(slurp(dir.path / name(256)), old);
    for (const int side : IconSizes)
        EXPECT_TRUE(side == 256 || !slurp(dir.path / name(side)).empty()) << side;
    EXPECT_EQ(namesIn(dir.path).size(), 7u);

    // Nothing fits on the disk: no file is written, and each is named with its reason.
    const TempDir empty;
    Result<void, std::vector<std::string>> none;
    {
        const FileSizeLimit limit(64); // no PNG of an icon fits
        none = document->exportAllImages(empty.path.string(), "p", writeThere);
    }
    ASSERT_FALSE(none);
    std::vector<std::string> reasons;
    for (const int side : IconSizes)
        reasons.push_back("\u201C" + name(side) + "\u201D could not be saved: the file is too large.");
    EXPECT_EQ(none.why(), reasons);
    EXPECT_TRUE(namesIn(empty.path).empty());
}

TEST(DocumentFiles, ADraggedIconIsItsExportPngWrittenWhereTheTargetAsks)
{
    const TempDir dir;
    const auto document = edited();
    document->markChanged(false);
    EXPECT_FALSE(document->draggedIcon("Logo")) << "no icon on show";
    document->selectIcon(2); // the 128 pixel icon, which is empty
    EXPECT_FALSE(document->draggedIcon("Logo")) << "an empty icon";
    document->selectIcon(1);
    const std::optional<DraggedIcon> icon = document->draggedIcon("a/Logo");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->fileName(), "a-Logo-256.png");
    const PicturePtr decoded = Png::decode(icon->png()).valueOr(nullptr);
    ASSERT_TRUE(decoded);
    expectSameIcon(*decoded, *document->exportPicture(1), "the dragged PNG");
    expectSameIcon(*icon->picture(), *document->exportPicture(1), "the dragged picture");
    EXPECT_TRUE(namesIn(dir.path).empty()) << "nothing written before a target asks";

    // The target names the file it proposes; the folder holds that name already.
    writeBytes(dir.path / "a-Logo-256.png", "mine");
    const std::string uri = "file://" + (dir.path / "a-Logo-256.png").string();
    const DraggedIcon::Saved saved = icon->directSave(uri);
    EXPECT_EQ(saved.answer, DraggedIcon::Answer::Success);
    EXPECT_EQ(saved.error, "");
    EXPECT_EQ(slurp(dir.path / "a-Logo-256.png"), "mine");
    EXPECT_EQ(slurp(dir.path / "a-Logo-256-1.png"), std::string(icon->png().begin(), icon->png().end()));

    // Another machine's folder the target writes itself; a folder that is not there gets
    // nothing, and the user is told why.
    const DraggedIcon::Saved elsewhere = icon->directSave("file://elsewhere.example" + dir.path.string() + "/x.png");
    EXPECT_EQ(elsewhere.answer, DraggedIcon::Answer::Failure);
    EXPECT_EQ(elsewhere.error, "");
    const DraggedIcon::Saved gone = icon->directSave("file://" + (dir.path / "Gone" / "x.png").string());
    EXPECT_EQ(gone.answer, DraggedIcon::Answer::Error);
    EXPECT_EQ(gone.error, "\u201Ca-Logo-256.png\u201D could not be saved: the folder \u201CGone\u201D does not exist.");
    EXPECT_EQ(namesIn(dir.path), (std::vector<std::string>{"a-Logo-256-1.png", "a-Logo-256.png"}));
    // A drag is no change of the document.
    EXPECT_FALSE(document->isChanged());
}

} // namespace
