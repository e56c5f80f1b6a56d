// libFuzzer target for the document decoder: any bytes either make a document or raise
// InvalidDocumentError; a document read from them re-encodes to bytes that read back the same.
#include "files/InvalidDocumentError.h"
#include "files/QuillaryFile.h"
#include "imaging/IconSizes.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        const QuillaryFile doc(bytes);
        // A picture is read only within twice its icon's size, and one that is read is never
        // reported unreadable.
        for (std::int32_t side : IconSizes) {
            const auto read = doc.readImage(side);
            const PicturePtr picture = read.valueOr(nullptr);
            if (picture && (!read || picture->width() > 2 * side || picture->height() > 2 * side))
                std::abort();
        }
        const SettingsState settings = doc.getSettings();
        if (settings.converter < 0 || settings.converter > 2 || settings.depth < 0 || settings.depth > 3 ||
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
