#include "IconJob.h"

#include "BenchPictures.h"
#include "files/ICNSFile.h"
#include "files/QuillaryFile.h"
#include "files/iconObject.h"
#include "imaging/IconSizes.h"
#include "imaging/ImageItem.h"
#include "imaging/MaskSettings.h"
#include "model/DocumentContent.h"
#include "model/DocumentIcon.h"
#include "model/DocumentSnapshot.h"
#include "model/Exports.h"
#include "model/PictureInput.h"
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
#include <optional>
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

// The new document window as the road of a dropped picture sees it: its icons, the 512 px one
// on show, the preferences of the job (no question, fit by scale and centre, auto scale on) and
// its undo snapshot, kept while the job runs. Nothing is shown, so nothing is repainted.
class JobDocument : public PictureInput::Document {
public:
    JobDocument(PictureInput::Icons& icons, const SettingsState& settings) : m_icons(icons), m_settings(settings) {}

    PictureInput::Icons& icons() override { return m_icons; }
    ImageItem* currentIcon() override { return m_icons.front().get(); }
    PictureFitting::Preferences fittingPreferences() const override { return {false, true, true, true}; }
    std::optional<PictureInput::FitAnswer> askHowToFit(bool) override
    {
        throw std::logic_error("the job never asks how to fit a picture");
    }
    void saveUndo() override
    {
        std::vector<PicturePtr> current;
        for (const auto& icon : m_icons)
            current.push_back(icon->image());
        m_undo = DocumentSnapshot::take(current, m_settings);
    }
    const DocumentSnapshot& undo() const noexcept { return m_undo; }

private:
    PictureInput::Icons& m_icons;
    const SettingsState& m_settings;
    DocumentSnapshot m_undo;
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
    // The settings of a new document window.
    const SettingsState settings = MaskSettings::defaults();
    Exports::Icons icons;
    for (const std::int32_t size : IconSizes) {
        icons.push_back(std::make_unique<ImageItem>(size, size));
        icons.back()->setIndex(static_cast<std::int32_t>(icons.size() - 1));
    }

    // The drop: the file read and decoded as the window's reader decodes a PNG, then the road
    // of a dropped picture (fitted, the undo snapshot, stored, the smaller icons scaled).
    std::string bytes;
    check(readWholeFile(input, &bytes, 64u << 20), "reading the picture");
    const PicturePtr picture = png::decode({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()},
                                           nullptr, png::MaxDecodeSide, Transparency::OverWhite);
    check(picture != nullptr, "decoding the picture");
    JobDocument window(icons, settings);
    check(PictureInput::take(window, picture, PictureInput::Drop), "storing the picture");
    volatile std::size_t held = window.undo().images.size(); // the snapshot stays part of the job
    (void)held;

    // The background pass, one icon after the other.
    for (const auto& icon : icons)
        icon->update(settings);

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
    content.settings = settings;
    check(content.toFile("1.0.0").writeFile(document), "saving the document");
    const DocumentIcon documentIcon(icons, settings);
    std::int64_t mtime = 0;
    check(thumbnail::modificationTime(document, &mtime), "reading the document's time");
    const std::string uri = thumbnail::fileUri(fs::absolute(document).string());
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
