// Writes every hostile file into <folder>/<reader>/<name>, for the fuzz targets to replay.
#include "support/HostileFiles.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

// Exits with 2 for a wrong call and 1 for a file that could not be written.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    for (const Hostile::File& file : Hostile::files()) {
        const std::filesystem::path folder = std::filesystem::path(argv[1]) / Hostile::folderName(file.reader);
        std::filesystem::create_directories(folder);
        // Truncating lets a second run into the same folder replace the earlier files. A failed
        // open leaves the stream failed through write(), so the test below catches it too.
        std::ofstream out(folder / file.name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.bytes.data()), static_cast<std::streamsize>(file.bytes.size()));
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", (folder / file.name).c_str());
            return 1;
        }
    }
    return 0;
}
