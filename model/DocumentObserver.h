#pragma once
#include "imaging/IconSizes.h"

#include <bitset>
#include <cstddef>

// Icons of a document by their index in IconSizes order.
using IconSet = std::bitset<static_cast<std::size_t>(IconCount)>;

// What one change of a document changed, announced to its views once the change is complete:
// one announcement a change, whatever it touched, and none for a change that changed nothing.
struct DocumentChange {
    // Icons whose working picture changed: stored, emptied, scaled, reset, converted, loaded or
    // undone. Their masks are out of date too.
    IconSet pictures;
    // Icons whose masks are out of date and will be computed again when next drawn, or by the
    // background pass: those whose picture changed, and every icon when a setting that masks
    // are computed with changed (a transparency edit leaves them until its commit).
    IconSet masks;
    // Icons whose near-white picture was painted anew.
    IconSet nearWhite;
    // A mask setting has another value.
    bool settings = false;
    // The mark of unsaved changes went on or off.
    bool changedMark = false;
    // Another icon is on show, or none.
    bool currentIcon = false;

    bool any() const
    {
        return pictures.any() || masks.any() || nearWhite.any() || settings || changedMark || currentIcon;
    }
    bool operator==(const DocumentChange&) const = default;
};

// A view of a document (a window, the canvas that shows an icon, the settings controls): it
// registers with the document (Document::addObserver) and shows each change as it is
// announced. A view may call the document while it is told; a change it makes then is
// announced in its turn.
class DocumentObserver {
public:
    virtual ~DocumentObserver() = default;
    virtual void documentChanged(const DocumentChange& change) = 0;
};
