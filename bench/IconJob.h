#pragma once
// The whole icon job of the benchmarks: a 512 px picture file read and dropped on the 512 px
// icon of a new document (undo snapshot first, auto scale on), the six smaller icons scaled
// from it, the background pass computing the seven masks and previews with the default
// settings (grayscale edge blend), the ICO and ICNS exports, and the document saved with its
// thumbnails (into the run's folder, not the user's). The job drives a Document (model/Document.h) as a document window
// does, in the order the window does, without the window.
#include <string>
#include <string_view>

namespace IconJob {

// The kinds of input picture: shapes on white, and a noisy photo-like picture.
inline constexpr std::string_view Kinds[] = {"shapes", "photo"};

// Writes the input picture of a kind as a PNG file; throws for an unknown kind.
void writePicture(std::string_view kind, const std::string& path);

// The job on the picture file input, writing its files into folder. Returns the bytes
// written, so that nothing of it can be left out; throws when a step fails.
std::size_t runJob(const std::string& input, const std::string& folder);

// The minor page faults of this process so far: the fresh pages it touched (a huge page
// counts once).
long minorFaults();

// A new empty folder for one run's files, removed with the object.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const noexcept { return m_path; }

private:
    std::string m_path;
};

} // namespace IconJob
