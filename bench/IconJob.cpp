#include "IconJob.h"

#include "BenchPictures.h"
#include "files/ICNSFile.h"
#include "files/QuillaryFile.h"
#include "files/iconObject.h"
#include "imaging/IconSizes.h"
#include "imaging/ImageItem.h"
#include "imaging/MaskSettings.h"
#include "imaging/MaskSettingsSource.h"
#include "model/DocumentContent.h"
#include "model/DocumentIcon.h"
#include "model/DocumentSnapshot.h"
#include "model/Exports.h"
#include "model/PictureFitting.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/MemoryReuse.h"
#include "platform/core/PngCodec.h"
#include "platform/core/RegularFile.h"
#include "platform/core/Thumbnail.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace iconjob {
namespace {

namespace fs = std::filesystem;

PicturePtr inputPicture(std::string_view kind)
{
    if (kind == "shapes")
        return benchpictures::shapesOnWhite(512);
    if (kind == "photo")
        return benchpictures::photoLike(512);
    throw std::invalid_argument("unknown kind of picture: " + std::string(kind));
}

// The settings of a new document window.
class DefaultSettings : public MaskSettingsSource {
public:
    Converter::ConverterType getCurrentConverter() const override
    {
        return static_cast<Converter::ConverterType>(m_settings.converter);
    }
    bool getCurrentFillSetting() const override { return m_settings.fill; }
    std::int32_t getCurrentDepthSetting() const override { return m_settings.depth; }
    std::int32_t getCurrentTransparency() const override { return m_settings.transparency; }
    const SettingsState& state() const noexcept { return m_settings; }

private:
    SettingsState m_settings = MaskSettings::defaults();
};

void check(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string("the job failed: ") + what);
}

} // namespace

// The job, writing its files into folder. Returns the bytes written, so that nothing of it
// can be left out.
std::size_t runJob(const std::string& input, const std::string& folder)
{
    const DefaultSettings settings;
    Exports::Icons icons;
    for (const std::int32_t size : IconSizes) {
        icons.push_back(std::make_unique<ImageItem>(size, size));
        icons.back()->setIndex(static_cast<std::int32_t>(icons.size() - 1));
    }

    // The drop: the file read, the undo snapshot, the picture fitted and stored, auto scale.
    std::string bytes;
    check(readWholeFile(input, &bytes, 64u << 20), "reading the picture");
    const PicturePtr picture = png::decode({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    check(picture != nullptr, "decoding the picture");
    std::vector<PicturePtr> current;
    for (const auto& icon : icons)
        current.push_back(icon->image());
    const DocumentSnapshot undo = DocumentSnapshot::take(current, settings.state());
    volatile std::size_t held = undo.images.size(); // the snapshot stays part of the job
    (void)held;
    PictureFitting::flattenOverWhite(*picture);
    ImageItem& first = *icons.front();
    const PictureFitting::Decision decision =
        PictureFitting::decide(picture->width(), picture->height(), first.width(), first.height(), {false, true, true, true});
    check(decision.road == PictureFitting::Road::AsIs, "fitting the picture");
    first.setImage(picture);
    const PicturePtr source = first.image();
    for (std::size_t i = 1; i < icons.size(); ++i)
        icons[i]->setImage(scaled(*source, icons[i]->width(), icons[i]->height()));

    // The background pass, one icon after the other.
    for (const auto& icon : icons)
        icon->update(settings.getCurrentConverter(), settings.getCurrentFillSetting(),
                     settings.getCurrentDepthSetting(), static_cast<double>(settings.getCurrentTransparency()));

    // Export ICO, export ICNS.
    const std::string ico = folder + "/job.ico";
    iconObject icon;
    Exports::setICOImages(icon, icons, settings);
    check(icon.SaveAsIcon(ico), "writing the ICO file");
    const std::string icns = folder + "/job.icns";
    ICNSFile family;
    Exports::addICNSImages(family, icons, settings);
    check(family.saveIcon(icns), "writing the ICNS file");

    // Save: the document, then its thumbnails.
    const std::string document = folder + "/job.qlr";
    DocumentContent content;
    for (std::size_t i = 0; i < icons.size(); ++i)
        content.pictures[i] = icons[i]->image();
    content.settings = settings.state();
    check(content.toFile("1.0.0").writeFile(document), "saving the document");
    const DocumentIcon documentIcon(icons, settings);
    std::int64_t mtime = 0;
    check(thumbnail::modificationTime(document, &mtime), "reading the document's time");
    const std::string uri = "file://" + document;
    std::size_t written = fs::file_size(ico) + fs::file_size(icns) + fs::file_size(document);
    check(documentIcon.writeThumbnails(folder + "/thumbnails", "job.png", uri, mtime), "writing the thumbnails");
    for (const thumbnail::Size& size : thumbnail::Sizes)
        written += fs::file_size(folder + "/thumbnails/" + std::string(size.folder) + "/job.png");
    return written;
}

long minorFaults()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

TempFolder::TempFolder()
{
    std::string pattern = (fs::temp_directory_path() / "icon-job-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    m_path = pattern;
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

void writePicture(std::string_view kind, const std::string& path)
{
    const Bytes png = png::encode(*inputPicture(kind));
    if (!writeFileAtomically(path, png))
        throw std::runtime_error("cannot write " + path);
}


} // namespace iconjob
