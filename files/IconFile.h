#pragma once
#include "platform/pixels/Picture.h"
#include "platform/pixels/PngCodec.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// An icon file made of a list of pictures: saveIcon writes whatever bytes the CreateIcon event
// returns as the file's whole content. Subclasses answer the event by overriding
// Event_CreateIcon; a plain IconFile raises its CreateIcon hook, and with no hook set the
// file written is empty.
class IconFile {
public:
    virtual ~IconFile() = default;

    // Writes the event's bytes to path (used exactly as given, no extension added), replacing
    // the file only once all bytes are safely written. Returns false and keeps the reason in
    // getErrorMessage() when the file cannot be written; an existing file is then untouched.
    virtual bool saveIcon(const std::string& path);
    // Appends the picture (the caller's own object, not a copy); null is ignored.
    virtual void addImage(PicturePtr picture);

    // The event raised by saveIcon; returns the complete content of the file.
    std::function<Bytes()> CreateIcon;

    const std::vector<PicturePtr>& getImages() const noexcept { return images; }
    const std::string& getErrorMessage() const noexcept { return m_errorMessage; }

protected:
    // Raises CreateIcon: the hook's bytes, or none when no hook is set.
    virtual Bytes Event_CreateIcon();
    // For a subclass that refuses to write the file: the reason getErrorMessage() gives.
    void setErrorMessage(std::string message) { m_errorMessage = std::move(message); }

    std::vector<PicturePtr> images;

private:
    std::string m_errorMessage;
};

// The sentence for an icon file that is not written because none of the icon sizes it holds
// (largest first) has a picture: "An ICO file holds the 256, 128, 48, 32, 24 and 16 pixel
// icons; none of them has a picture."
std::string noPictureText(std::string_view format, std::span<const std::int32_t> sizes);
