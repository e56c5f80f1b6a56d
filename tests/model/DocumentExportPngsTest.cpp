// Each icon's export picture is encoded once for each state of the document and shared by every
// road out of it: the PNG files of Export Image, Export All Images and a drag, the PNG elements
// of the ICNS export and the thumbnails of a save. A change of any kind makes them anew: no
// road ever writes the PNG of an earlier state.
#include "model/Document.h"

#include "platform/base/ByteOrder.h"
#include "platform/pixels/PngCodec.h"
#include "platform/storage/RegularFile.h"
#include "platform/storage/Thumbnail.h"
#include "support/DocumentPictures.h"
#include "support/PatternPictures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;
using DocumentPictures::put;
using PatternPictures::framedPattern;
using Form = Exports::PngForm;

// Edge blend, the edge depth row "2", transparency 70, fill on.
constexpr SettingsState Edited{true, 1, 1, 70};

Bytes bytesOf(const fs::path& path)
{
    const auto read = readWholeFile(path.string(), 1u << 26);
    return read ? Bytes(read->begin(), read->end()) : Bytes{};
}

// The PNG without its text chunks: the thumbnails' URI and time.
Bytes withoutText(const Bytes& png)
{
    Bytes out(png.begin(), png.begin() + std::min<std::size_t>(8, png.size()));
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::size_t next = at + 12 + ByteOrder::getBE32(png, at);
        if (std::string(png.begin() + static_cast<std::ptrdiff_t>(at) + 4,
                        png.begin() + static_cast<std::ptrdiff_t>(at) + 8) != "tEXt")
            out.insert(out.end(), png.begin() + static_cast<std::ptrdiff_t>(at),
                       png.begin() + static_cast<std::ptrdiff_t>(std::min(next, png.size())));
        at = next;
    }
    return out;
}

// The ICNS element of a type: its data, after its code and length.
Bytes icnsElement(const Bytes& icns, const std::string& type)
{
    for (std::size_t at = 8; at + 8 <= icns.size(); at += ByteOrder::getBE32(icns, at + 4))
        if (std::string(icns.begin() + static_cast<std::ptrdiff_t>(at),
                        icns.begin() + static_cast<std::ptrdiff_t>(at) + 4) == type)
            return Bytes(icns.begin() + static_cast<std::ptrdiff_t>(at) + 8,
                         icns.begin() + static_cast<std::ptrdiff_t>(at + ByteOrder::getBE32(icns, at + 4)));
    return {};
}

// Every file and PNG that leaves the document, made now, by name: the ICNS and ICO exports, the
// document file and its thumbnails (without their URI and time), and for each icon its PNG,
// its exported file and the PNG of its drag.
std::map<std::string, Bytes> everythingOut(Document& document, const fs::path& folder)
{
    fs::create_directories(folder);
    std::map<std::string, Bytes> out;
    if (document.exportICNS((folder / "icon.icns").string()))
        out["icns"] = bytesOf(folder / "icon.icns");
    if (document.exportICO((folder / "icon.ico").string()))
        out["ico"] = bytesOf(folder / "icon.ico");
    const fs::path file = folder / "doc.qlr";
    EXPECT_TRUE(document.saveFile(file.string(), "1.0", (folder / "thumbnails").string()));
    out["qlr"] = bytesOf(file);
    const std::string name = Thumbnail::fileName(Thumbnail::fileUri(file.string()));
    for (const Thumbnail::Size& size : Thumbnail::Sizes)
        out["thumbnail " + std::string(size.folder)] = withoutText(
            bytesOf(folder / "thumbnails" / std::string(size.folder) / name));
    const std::optional<std::size_t> shown = document.currentIndex();
    for (std::size_t i = 0; i < IconSizes.size(); ++i) {
        const std::string icon = " of " + std::to_string(IconSizes[i]);
        out["png" + icon] = document.pngData(i);
        const fs::path exported = folder / ("image" + std::to_string(i) + ".png");
        if (document.exportImage(i, exported.string()))
            out["export" + icon] = bytesOf(exported);
        document.selectIcon(i);
        if (const std::optional<DraggedIcon> dragged = document.draggedIcon("Logo"))
            out["drag" + icon] = dragged->png();
    }
    document.selectIcon(shown);
    return out;
}

// What a document that never wrote anything before writes in this one's state: its pictures
// and settings loaded into a new document.
std::map<std::string, Bytes> madeAfresh(const Document& document, const fs::path& folder)
{
    Document fresh(document.settings());
    fresh.load(document.content());
    return everythingOut(fresh, folder);
}

// Pictures in the icons that show each road: the two the ICNS export keeps as PNG (512, 256), an
// icon of its run-length elements (48) and one of the ICO file alone (24).
std::unique_ptr<Document> fourIcons(int seed = 0)
{
    auto document = std::make_unique<Document>(Edited);
    for (const std::size_t index : {0u, 1u, 3u, 5u})
        put(*document, index, framedPattern(IconSizes[index], seed + static_cast<int>(index)));
    DocumentPictures::computeMasks(*document);
    return document;
}

// Fits by scaling without asking, and fills the smaller icons.
class ScaleAll : public PictureInput::View {
public:
    PictureFitting::Preferences fittingPreferences() const override { return {false, true, true, true}; }
    std::optional<PictureInput::FitAnswer> askHowToFit(bool) override { return std::nullopt; }
};

} // namespace

// One PNG a form for each state: every road out takes the same bytes, made once. The 512 px
// thumbnail of a save is the very PNG of the ICNS export's 512 px element.
TEST(DocumentExportPngs, EachIsMadeOnceAndSharedByEveryRoadOut)
{
    const TempDir dir;
    const auto document = fourIcons();
    const Exports::SharedBytes file = document->exportPng(0, Form::File);
    ASSERT_TRUE(file);
    EXPECT_EQ(document->exportPng(0, Form::File), file);
    EXPECT_EQ(document->pngData(0), *file);
    ASSERT_TRUE(document->exportImage(0, (dir.path / "a.png").string()));
    EXPECT_EQ(bytesOf(dir.path / "a.png"), *file);
    document->selectIcon(0);
    EXPECT_EQ(&document->draggedIcon("Logo")->png(), file.get());
    EXPECT_EQ(*file, Exports::encodePng(*document->exportPicture(0), Form::File));

    ASSERT_TRUE(document->exportICNS((dir.path / "a.icns").string()));
    const Exports::SharedBytes embedded = document->exportPng(0, Form::Embedded);
    ASSERT_TRUE(embedded);
    EXPECT_EQ(icnsElement(bytesOf(dir.path / "a.icns"), "ic09"), *embedded);
    EXPECT_EQ(icnsElement(bytesOf(dir.path / "a.icns"), "ic08"), *document->exportPng(1, Form::Embedded));
    const fs::path saved = dir.path / "doc.qlr";
    ASSERT_TRUE(document->saveFile(saved.string(), "1.0", (dir.path / "thumbnails").string()));
    EXPECT_EQ(withoutText(bytesOf(dir.path / "thumbnails" / "x-large" /
                                  Thumbnail::fileName(Thumbnail::fileUri(saved.string())))),
              *embedded);
    EXPECT_EQ(document->exportPng(0, Form::Embedded), embedded);
    EXPECT_EQ(document->exportPng(0, Form::File), file);
    EXPECT_EQ(document->exportPng(2, Form::File), nullptr); // an empty icon has none
}

// After every kind of change each road out writes what a document made afresh in the new state
// writes: nothing kept from before the change is given again.
TEST(DocumentExportPngs, NoChangeLeavesAnEarlierStatesPng)
{
    struct Road {
        const char* name;
        std::function<void(Document&)> before; // sets the stage, before the files are first made
        std::function<void(Document&)> change;
    };
    ScaleAll scaleAll;
    DocumentPictures::AsIs asIs;
    const auto nothing = [](Document&) {};
    const Road roads[] = {
        {"a setting", nothing,
         [](Document& d) {
             d.changeSettings({false, 0, 3, 70});
         }},
        {"the transparency slider", nothing,
         [](Document& d) {
             d.beginTransparencyEdit();
             d.moveTransparency(20);
             d.commitTransparencyEdit();
         }},
        {"the transparency from code", nothing, [](Document& d) { d.moveTransparency(5); }},
        {"the transparency reset", nothing, [](Document& d) { d.resetTransparency(); }},
        {"undo",
         [](Document& d) {
             d.changeSettings({false, 2, 0, 10});
         },
         [](Document& d) { d.undo(); }},
        {"redo",
         [](Document& d) {
             d.changeSettings({false, 2, 0, 10}), d.undo();
         },
         [](Document& d) { d.undo(); }},
        {"a drop that scales the smaller icons", nothing,
         [&](Document& d) { d.takePicture(0, framedPattern(300, 9), PictureInput::Drop, scaleAll); }},
        {"a paste into one icon", nothing,
         [&](Document& d) { d.takePicture(1, framedPattern(256, 7), PictureInput::Paste, asIs); }},
        {"a picture stored", nothing, [&](Document& d) { d.storePicture(3, framedPattern(48, 8), asIs); }},
        {"auto scale", nothing, [](Document& d) { d.autoScale(0); }},
        {"the smaller icons scaled", nothing, [](Document& d) { d.scaleSmallerIcons(1); }},
        {"clear", nothing, [](Document& d) { d.clearIcon(1); }},
        {"reset image", [&](Document& d) { d.takePicture(1, framedPattern(256, 5), PictureInput::Paste, asIs); },
         [](Document& d) { d.resetIcon(1); }},
        {"reset all images", [&](Document& d) { d.takePicture(0, framedPattern(512, 5), PictureInput::Paste, asIs); },
         [](Document& d) { d.resetAllIcons(); }},
        {"near white made white", nothing, [](Document& d) { d.convertNearWhite(0, 150); }},
        {"a revert", nothing, [](Document& d) { d.load(fourIcons(4)->content()); }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        const TempDir dir;
        const auto document = fourIcons();
        road.before(*document);
        const std::map<std::string, Bytes> earlier = everythingOut(*document, dir.path / "earlier");
        road.change(*document);
        const std::map<std::string, Bytes> now = everythingOut(*document, dir.path / "now");
        EXPECT_NE(now, earlier) << "the change changes what leaves the document";
        const std::map<std::string, Bytes> fresh = madeAfresh(*document, dir.path / "fresh");
        ASSERT_EQ(now.size(), fresh.size());
        for (const auto& [name, bytes] : fresh)
            EXPECT_TRUE(now.at(name) == bytes) << name;
    }
}
