#pragma once
// Hostile input files: each is the smallest form of a fault a decoder once had, named after
// the fault. They are made in code, so that the large ones (a gigabyte of compressed zeros)
// need not be stored; write_hostile_files writes them out for the fuzz targets to replay.
#include "support/PngChunks.h"

#include <string>
#include <vector>

namespace Hostile {

using PngChunks::Bytes;

// The reader a file is meant for; folderName is also the name of its fuzz target's folder.
// Png, Jpeg: the decoders. Document, IconFile: the document's and the icon file reader's own.
// IconImage: the choice of an icon file's image that the picture reader shows. Bitmap: the
// program's own decoder of BMP files and icon bitmaps. PictureCheck: the check of the formats
// that Qt's readers decode, of a header against its data.
enum class Reader { Png, Document, IconFile, Jpeg, IconImage, Bitmap, PictureCheck };
const char* folderName(Reader reader);

struct File {
    std::string name;
    Reader reader;
    Bytes bytes;
    // What reading it gives, as the hostile file test summarises it: "refused" or "16x16" for
    // a PNG, a JPEG, an icon file's image and a picture of another format (the picture reader
    // gives the same); the sizes read and the sizes unreadable for a document; the sizes read
    // and the error for an icon file.
    std::string expected;
    // The type the picture reader is given the bytes under as copied data; empty for the
    // document and icon file readers' own files.
    std::string mimeType = {};
};

std::vector<File> files();

} // namespace Hostile
