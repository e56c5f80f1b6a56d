#pragma once
#include "files/IconFile.h"

// The ICNS export: an IconFile whose content is the icon family of its pictures.
class ICNSFile : public IconFile {
protected:
    // The ICNS bytes of every picture added, each with its mask as transparency. A picture
    // without a mask is given one (opaque); a picture of a size the family does not hold is
    // left out.
    Bytes Event_CreateIcon() override;
};
