#pragma once
// Hostile input files: each is the smallest form of a fault a decoder once had, named after
// the fault. They are made in code, so that the large ones (a gigabyte of compressed zeros)
// need not be stored; write_hostile_files writes them out for the fuzz targets to replay.
#include "support/PngChunks.h"

#include <string>
#include <vector>

namespace hostile {

using pngchunks::Bytes;

// The reader a file is meant for; folderName is also the name of its fuzz target's folder.
enum class Reader { Png, Document, IconFile };
const char* folderName(Reader reader);

struct File {
    std::string name;
    Reader reader;
    Bytes bytes;
    // What reading it gives, as the hostile file test summarises it: "refused" or "16x16" for
    // a PNG; the sizes read and the sizes unreadable for a document; the sizes read and the
    // error for an icon file.
    std::string expected;
};

std::vector<File> files();

} // namespace hostile
