#include "IconJob.h"

#include "BenchPictures.h"
#include "model/Document.h"
#include "platform/pixels/PngCodec.h"
#include "platform/process/MemoryReuse.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/RegularFile.h"
#include "platform/storage/Thumbnail.h"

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

namespace IconJob {
namespace {

namespace fs = std::filesystem;

PicturePtr inputPicture(std::string_view kind)
{
    if (kind == "shapes")
        return BenchPictures::shapesOnWhite(512);
    if (kind == "photo")
        return BenchPictures::photoLike(512);
    throw std::invalid_argument("unknown kind of picture: " + std::string(kind));
}

// The view of a new document window as the road of a dropped picture sees it: the
// preferences of the job (no question, fit by scale and centre, auto scale on).
class JobView : public PictureInput::View {
public:
    PictureFitting::Preferences fittingPreferences() const override { return {false, true, true, true}; }
    std::optional<PictureInput::FitAnswer> askHowToFit(bool) override
    {
        throw std::logic_error("the job never asks how to fit a picture");
    }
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
    // The folder by its absolute path, as a document window knows its file's folder: the
    // thumbnails are written only to an absolute path.
    const std::string into = fs::absolute(folder).string();

    // A new document, with the settings of a new document window; the 512 px icon on show.
    Document document;
    document.selectIcon(0);

    // The drop: the file read and decoded as the window's reader decodes a PNG, then the road
    // of a dropped picture (fitted, the undo snapshot, stored, the smaller icons scaled). The
    // snapshot stays in the document while the job runs.
    const auto read = readWholeFile(input, 64u << 20);
    check(read.ok(), "reading the picture");
    const std::string& bytes = *read;
    const PicturePtr picture = Png::decode({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()},
                                           Png::MaxDecodeSide, Transparency::OverWhite)
                                   .valueOr(nullptr);
    check(picture != nullptr, "decoding the picture");
    JobView view;
    check(document.takePicture(0, picture, PictureInput::Drop, view), "storing the picture");

    // The background pass, one icon after the other.
    while (document.updateNextIcon()) {
    }

    // Export ICO, export ICNS.
    const std::string ico = into + "/job.ico";
    check(document.exportICO(ico).ok(), "writing the ICO file");
    const std::string icns = into + "/job.icns";
    check(document.exportICNS(icns).ok(), "writing the ICNS file");

    // Save: the document, then its thumbnails.
    const std::string path = into + "/job.qlr";
    const std::string thumbnails = into + "/thumbnails";
    check(document.saveFile(path, "1.0.0", thumbnails).ok(), "saving the document");
    std::size_t written = fs::file_size(ico) + fs::file_size(icns) + fs::file_size(path);
    const std::string name = Thumbnail::fileName(Thumbnail::fileUri(fs::absolute(path).lexically_normal().string()));
    // The document saves without them when they cannot be written; the job fails.
    for (const Thumbnail::Size& size : Thumbnail::Sizes) {
        std::error_code error;
        const std::uintmax_t bytes = fs::file_size(thumbnails + "/" + std::string(size.folder) + "/" + name, error);
        check(!error, "writing the thumbnails");
        written += bytes;
    }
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
    const Bytes png = Png::encode(*inputPicture(kind));
    if (!writeFileAtomically(path, png))
        throw std::runtime_error("cannot write " + path);
}

} // namespace IconJob
