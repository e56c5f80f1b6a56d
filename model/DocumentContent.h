#pragma once
#include "files/QuillaryFile.h"
#include "imaging/IconSizes.h"
#include "imaging/MaskSettings.h"
#include "platform/base/Result.h"
#include "platform/pixels/Picture.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>

// The working picture of each icon of a document, in IconSizes order; null for an empty icon.
using IconPictures = std::array<PicturePtr, IconCount>;

// What a document holds: the working picture of each icon size in IconSizes order (null for
// an empty icon) and the four mask settings. A document saves its content and loads the
// content of a document file (Document::content, Document::load); masks, previews and reset
// copies are not part of it.
struct DocumentContent {
    IconPictures pictures;
    SettingsState settings;
    // Set by fromFile for each icon whose picture the document holds but that could not be
    // read (damaged, no PNG, or larger than twice the icon's size): that icon is empty.
    std::array<bool, IconCount> unreadable{};

    // The document file of this content, in the order every document is written: the version
    // block, one "image" block per icon size in IconSizes order (an empty icon's block holds
    // no data), then "converterSetting", "edgeSetting", "transparencySetting" and
    // "fillSetting", all with id and tag as QuillaryFile lists them.
    QuillaryFile toFile(std::string_view version) const;

    // The content of a decoded document. A size the document lacks, or whose picture cannot
    // be read, is null; settings out of range are brought into range by the document's own
    // reading rule (QuillaryFile::getSettings), and missing settings read as zeros and false.
    static DocumentContent fromFile(const QuillaryFile& file);

    // The sentence that names the icons left empty because their pictures could not be read,
    // largest first: "The 512 and 48 pixel icons are left empty."; empty when there are none.
    std::string unreadablePicturesText() const;

    // True when the file holds a version block or an "image" block: a well-formed container
    // with neither (an empty file, a container of other blocks) is no document.
    static bool isDocument(const QuillaryFile& file);

    // The content of the document file at path (fromFile). Fails with a sentence for the user
    // that names the file by its name when the file cannot be read, is no well-formed container
    // or holds no document; the last two say alike that it is damaged or no Quillary document.
    static Result<DocumentContent> readDocument(const std::string& path);
};
