// The whole icon job as a document window does it, through the same core classes in the same
// order: a 512 px picture file read and dropped on the 512 px icon of a new document (undo
// snapshot first, auto scale on), the six smaller icons scaled from it, the background pass
// computing the seven masks and previews with the default settings (grayscale edge blend),
// the ICO and ICNS exports, and the document saved with its thumbnails.
//
// Two kinds of picture: shapes on white, and a noisy photo-like picture.
//
//   bench_icon_job                      the job once in each of several fresh processes
//                                       (cold), then many times in this one (warm)
//   bench_icon_job --once=KIND --input=FILE --folder=DIR
//                                       the job once, in this fresh process; prints its time,
//                                       the fresh pages it touched (minor faults; a huge page
//                                       counts once) and the process's peak resident memory
//   bench_icon_job --write-picture=KIND FILE
//                                       writes the input picture of a kind as a PNG file
//
// KIND is shapes or photo. Without --once, --cold-runs=N sets the number of fresh processes
// per kind (5, and 0 for none); the Google Benchmark flags choose and repeat the warm runs. Run a Release
// build; compare_pipeline.sh beside this file times the cold job against command-line tools.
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

#include <benchmark/benchmark.h>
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

namespace {

namespace fs = std::filesystem;

constexpr std::string_view Kinds[] = {"shapes", "photo"};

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
    benchmark::DoNotOptimize(undo.images.data());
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

// A new empty folder for one run's files, removed with the object.
class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "icon-job-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a temporary folder");
        m_path = pattern;
    }
    ~TempFolder()
    {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const noexcept { return m_path; }

private:
    std::string m_path;
};

void writePicture(std::string_view kind, const std::string& path)
{
    const Bytes png = png::encode(*inputPicture(kind));
    if (!writeFileAtomically(path, png))
        throw std::runtime_error("cannot write " + path);
}

// The cold job: once, in this process, which has done nothing else yet.
int runOnce(std::string_view kind, const std::string& input, const std::string& folder)
{
    const long faultsBefore = minorFaults();
    const auto start = std::chrono::steady_clock::now();
    const std::size_t written = runJob(input, folder);
    const auto end = std::chrono::steady_clock::now();
    const long faults = minorFaults() - faultsBefore;
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("once kind=%s ms=%.2f fresh_pages=%ld bytes=%zu peak_resident_kib=%ld\n", std::string(kind).c_str(),
                std::chrono::duration<double, std::milli>(end - start).count(), faults, written, usage.ru_maxrss);
    return 0;
}

struct ColdRun {
    double ms = 0;
    long pages = 0;
    long residentKib = 0;
};

// Runs the job once in each of runs fresh processes of this program.
std::vector<ColdRun> coldRuns(std::string_view kind, const std::string& input, int runs)
{
    std::vector<ColdRun> out;
    for (int i = 0; i < runs; ++i) {
        const TempFolder folder;
        std::string command = "'";
        command += fs::read_symlink("/proc/self/exe").string();
        command += "' --once=";
        command += kind;
        command += " --input='" + input + "' --folder='" + folder.path() + "'";
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe)
            throw std::runtime_error("cannot start " + command);
        char line[256] = {};
        ColdRun run;
        const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
        const int status = ::pclose(pipe);
        if (!read || status != 0 || std::sscanf(line, "once kind=%*s ms=%lf fresh_pages=%ld bytes=%*u peak_resident_kib=%ld", &run.ms,
                                                &run.pages, &run.residentKib) != 3)
            throw std::runtime_error("a cold run failed: " + command);
        out.push_back(run);
    }
    return out;
}

template <typename T>
T median(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void warmJob(benchmark::State& state, const std::string& input)
{
    const TempFolder folder;
    std::size_t written = 0;
    long faults = 0;
    for (auto _ : state) {
        const long before = minorFaults();
        written = runJob(input, folder.path());
        faults += minorFaults() - before;
    }
    state.counters["fresh_pages"] = benchmark::Counter(static_cast<double>(faults), benchmark::Counter::kAvgIterations);
    state.counters["bytes"] = static_cast<double>(written);
}

std::string_view option(std::string_view arg, std::string_view name)
{
    return arg.substr(0, name.size()) == name ? arg.substr(name.size()) : std::string_view{};
}

} // namespace

int main(int argc, char** argv)
{
    memoryreuse::keepFreedMemoryForReuse();
    try {
        std::string_view once, input, folder;
        int runs = 5;
        std::vector<char*> rest{argv[0]};
        for (int i = 1; i < argc; ++i) {
            const std::string_view arg = argv[i];
            if (arg == "--write-picture" || !option(arg, "--write-picture=").empty()) {
                if (i + 1 >= argc)
                    throw std::invalid_argument("--write-picture=KIND needs a file");
                writePicture(option(arg, "--write-picture="), argv[i + 1]);
                return 0;
            }
            if (!option(arg, "--once=").empty())
                once = option(arg, "--once=");
            else if (!option(arg, "--input=").empty())
                input = option(arg, "--input=");
            else if (!option(arg, "--folder=").empty())
                folder = option(arg, "--folder=");
            else if (!option(arg, "--cold-runs=").empty())
                runs = std::max(0, std::atoi(std::string(option(arg, "--cold-runs=")).c_str()));
            else
                rest.push_back(argv[i]);
        }
        if (!once.empty()) {
            if (input.empty() || folder.empty())
                throw std::invalid_argument("--once needs --input and --folder");
            return runOnce(once, std::string(input), std::string(folder));
        }

        const TempFolder pictures;
        std::vector<std::string> inputs;
        for (const std::string_view kind : Kinds) {
            inputs.push_back(pictures.path() + "/" + std::string(kind) + ".png");
            writePicture(kind, inputs.back());
        }
        if (runs > 0)
            std::printf("Cold: the job once in a fresh process, median of %d processes\n", runs);
        for (std::size_t k = 0; runs > 0 && k < std::size(Kinds); ++k) {
            const auto cold = coldRuns(Kinds[k], inputs[k], runs);
            std::vector<double> ms;
            std::vector<long> pages, resident;
            for (const ColdRun& run : cold) {
                ms.push_back(run.ms);
                pages.push_back(run.pages);
                resident.push_back(run.residentKib);
            }
            std::printf("  %-7s %8.2f ms (%.2f to %.2f)  %6ld fresh pages  %5.1f MiB peak resident\n",
                        std::string(Kinds[k]).c_str(), median(ms), *std::min_element(ms.begin(), ms.end()),
                        *std::max_element(ms.begin(), ms.end()), median(pages), median(resident) / 1024.0);
        }
        std::printf("Warm: the job repeated in this process\n");
        std::fflush(stdout);
        for (std::size_t k = 0; k < std::size(Kinds); ++k)
            benchmark::RegisterBenchmark(("IconJob/" + std::string(Kinds[k]) + "/warm").c_str(), warmJob, inputs[k])
                ->Unit(benchmark::kMillisecond);
        int count = static_cast<int>(rest.size());
        benchmark::Initialize(&count, rest.data());
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "bench_icon_job: " << e.what() << '\n';
        return 1;
    }
}
