// The hostile files of the decoders' past faults: each must be refused or read, quickly and in
// little memory, in a child process that is killed when it runs too long.
#include "support/HostileFiles.h"
#include "files/InvalidDocumentError.h"
#include "files/QuillaryFile.h"
#include "files/iconObject.h"
#include "imaging/IconSizes.h"
#include "platform/pixels/BmpCodec.h"
#include "platform/pixels/IconDirectory.h"
#include "platform/pixels/JpegCodec.h"
#include "platform/pixels/PictureCheck.h"
#include "platform/pixels/PictureKinds.h"
#include "platform/pixels/PngCodec.h"
#include "support/BoundedRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Each file takes milliseconds here; the bounds leave room for a slow machine and the
// sanitizers while still catching a decoder that inflates gigabytes or allocates for them. The
// processor time is bounded; the clock only ends a child that blocks, and is generous because
// a busy machine may keep the child waiting for a core.
constexpr std::chrono::seconds TimeLimit{60};
constexpr double CpuLimit = 2.0;
constexpr std::uint64_t MemoryLimit = 64ull << 20;

std::string sizesText(const std::vector<std::int32_t>& sizes)
{
    std::string out;
    for (std::int32_t size : sizes) {
        if (!out.empty())
            out += ' ';
        out += std::to_string(size);
    }
    return out.empty() ? "-" : out;
}

std::string pictureSummary(const PicturePtr& picture)
{
    return picture ? std::to_string(picture->width()) + "x" + std::to_string(picture->height()) : "refused";
}

std::string summary(const Hostile::File& file)
{
    switch (file.reader) {
    case Hostile::Reader::Png:
        return pictureSummary(Png::decode(file.bytes).valueOr(nullptr));
    case Hostile::Reader::Jpeg:
        return pictureSummary(Jpeg::decode(file.bytes).valueOr(nullptr));
    case Hostile::Reader::IconImage: {
        const auto best = IconDirectory::bestImage(file.bytes);
        if (!best)
            return "refused";
        if (Png::hasSignature(best->image))
            return pictureSummary(Png::decode(best->image).valueOr(nullptr));
        return pictureSummary(Bmp::decodeIconImage(best->image).valueOr(nullptr));
    }
    case Hostile::Reader::Bitmap:
        return pictureSummary(Bmp::decode(Bmp::sourceOf(file.bytes)).valueOr(nullptr));
    case Hostile::Reader::PictureCheck: {
        // Bytes of no kind the program knows are no picture; no check or reader sees them.
        const PictureKinds::Kind* kind = PictureKinds::kindOf(file.bytes);
        if (!kind)
            return "refused";
        const auto verdict = PictureCheck::check(kind->format, file.bytes, Png::MaxDecodeSide);
        return verdict == PictureCheck::Verdict::TooLarge || verdict == PictureCheck::Verdict::Damaged ? "refused"
                                                                                                       : "not refused";
    }
    case Hostile::Reader::Document:
        try {
            const QuillaryFile doc(
                std::string_view(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size()));
            std::vector<std::int32_t> read, unreadable;
            for (std::int32_t size : IconSizes) {
                const auto picture = doc.readImage(size);
                if (picture.valueOr(nullptr))
                    read.push_back(size);
                if (!picture)
                    unreadable.push_back(size);
            }
            return "read: " + sizesText(read) + "; unreadable: " + sizesText(unreadable);
        } catch (const InvalidDocumentError&) {
            return "refused";
        }
    case Hostile::Reader::IconFile: {
        iconObject icon;
        icon.readIconData(file.bytes);
        std::vector<std::int32_t> read;
        for (const auto& [size, picture] : {std::pair{16, icon.small},
                                            {24, icon.WindowsToolBar},
                                            {32, icon.Large},
                                            {48, icon.Huge},
                                            {128, icon.Thumbnail},
                                            {256, icon.ResolutionIndependant}})
            if (picture)
                read.push_back(size);
        return "read: " + sizesText(read) + (icon.Error ? "; error: " + icon.ErrorMessage : "");
    }
    }
    return {};
}

} // namespace

TEST(HostileFiles, EachIsRefusedOrReadQuicklyInLittleMemory)
{
    for (const Hostile::File& file : Hostile::files()) {
        const Bounded::Run run = Bounded::run([&] { return summary(file); }, TimeLimit);
        ASSERT_TRUE(run.finished) << file.name << " took longer than " << TimeLimit.count() << " s";
        EXPECT_LT(run.cpuSeconds, CpuLimit) << file.name << " used " << run.cpuSeconds << " s of processor time";
        EXPECT_EQ(run.result, file.expected) << file.name;
        EXPECT_LT(run.peakBytes, MemoryLimit) << file.name << " took " << (run.peakBytes >> 20) << " MiB";
    }
}

// Opening a document or an icon file that is a named pipe without a writer returns at once.
TEST(HostileFiles, ANamedPipeIsNoDocumentAndNoIconFile)
{
    TempDir dir;
    const std::string pipe = (dir.path / "Icons.qlr").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const Bounded::Run document = Bounded::run(
        [&] {
            const auto read = QuillaryFile::readFile(pipe);
            return read ? std::string("read") : read.why();
        },
        TimeLimit);
    ASSERT_TRUE(document.finished);
    EXPECT_EQ(document.result, "\u201CIcons.qlr\u201D is a named pipe, not a regular file.");
    const Bounded::Run icon = Bounded::run(
        [&] {
            iconObject object(pipe);
            return object.Error ? object.ErrorMessage : std::string("read");
        },
        TimeLimit);
    ASSERT_TRUE(icon.finished);
    EXPECT_EQ(icon.result, "Unable to open the file");
}
