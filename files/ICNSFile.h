#pragma once
#include "files/IconFile.h"

#include <memory>
#include <vector>

// The ICNS export: an IconFile whose content is the icon family of its pictures.
class ICNSFile : public IconFile {
public:
    // As IconFile's, except that a file without a picture of any size the family holds is not
    // written: false, with a reason that names those sizes.
    bool saveIcon(const std::string& path) override;
    // Appends the picture with png, its PNG as the icon family writes it (IconFamily::
    // setIconImages), made before: the family takes those bytes rather than encoding the
    // picture again. Null png: the family encodes it. A null picture is ignored.
    void addImage(PicturePtr picture, std::shared_ptr<const Bytes> png);
    void addImage(PicturePtr picture) override;

protected:
    // The ICNS bytes of every picture added, each with its mask as transparency. A picture
    // without a mask is given one (opaque); a picture of a size the family does not hold is
    // left out.
    Bytes Event_CreateIcon() override;

private:
    std::vector<std::shared_ptr<const Bytes>> m_pngs; // one for each picture
};
