#pragma once
#include "platform/pixels/Picture.h"
#include "platform/pixels/PngCodec.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// The icon on show as it leaves its window by a drag (Document::draggedIcon): its export
// picture and that picture's PNG file, taken when the drag starts, and the file's name, the
// window's title, "-" and the icon's width. Nothing is written until a target of X's
// direct-save protocol names its folder (directSave). A copy shares the picture and the bytes.
class DraggedIcon {
public:
    // The answers of the direct-save protocol: the file is written; the program cannot write
    // there, and the target may take the file's data by another type and write it itself; the
    // file could not be written, and the target should try nothing else.
    enum class Answer : char { Success = 'S', Failure = 'F', Error = 'E' };
    struct Saved {
        Answer answer;
        // Why the file could not be written, a sentence for the user: for an Error only.
        std::string error;
    };

    // The icon of the export picture (with its mask; neither null nor empty) in a window titled
    // title, and png, that picture's PNG file (Exports::PngForm::File, as the document keeps it).
    DraggedIcon(std::string_view title, PicturePtr picture, std::shared_ptr<const Bytes> png);

    const PicturePtr& picture() const noexcept { return m_picture; }
    // The PNG file's bytes: the picture with its mask.
    const Bytes& png() const noexcept { return *m_png; }
    // The name the file is offered under: "<title>-<width>.png", made fit for a file name.
    std::string fileName() const;

    // Answers a target that asks for the file by the direct-save protocol with uri, the file
    // URI where it wants it: the file goes into the folder of that URI under the first free
    // numbered name ("Logo-128.png", "Logo-128-1.png" …), replacing nothing. A URI of another
    // machine or one that names no local path is a Failure; a folder that cannot be written
    // is an Error, with the sentence.
    Saved directSave(std::string_view uri) const;

private:
    std::string m_baseName;
    PicturePtr m_picture;
    std::shared_ptr<const Bytes> m_png;
};
