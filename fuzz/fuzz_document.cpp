// libFuzzer target for the document decoder: any bytes either make a document or raise
// InvalidDocumentError; a document read from them re-encodes to bytes that read back the same.
#include "files/InvalidDocumentError.h"
#include "files/QuillaryFile.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        const QuillaryFile doc(bytes);
        for (std::int32_t side : QuillaryFile::ImageSizes)
            doc.getImage(side);
        const DocumentSettings settings = doc.getSettings();
        if (settings.converter < 0 || settings.converter > 2 || settings.edgeDepth < 0 || settings.edgeDepth > 3 ||
            settings.transparency < 0 || settings.transparency > 100)
            std::abort();
        doc.getVersion();
        doc.dump();
        const std::string encoded = doc.encodeData();
        if (encoded.size() > size || QuillaryFile(encoded).encodeData() != encoded)
            std::abort();
    } catch (const InvalidDocumentError&) {
    }
    return 0;
}
