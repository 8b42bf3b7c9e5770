// catalogue.h: the pictures the resources list (resources/manifest and resources/icons), read so
// the generator draws exactly those, at the sizes listed there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ImageEntry {
    uint16_t id;
    bool packed;
    int width;
    int height;
};

struct IconEntry {
    uint16_t group;
    std::string path; // under the resources folder, e.g. "icon/icon-32.png"
    int width;
    int height;
};

struct Catalogue {
    std::vector<ImageEntry> images; // in the manifest's order
    std::vector<IconEntry> icons;
};

// Reads RESOURCES_DIR/manifest and RESOURCES_DIR/icons; false, with one line on stderr naming the
// file and line, when either cannot be read or holds a malformed line.
bool ReadCatalogue(const std::string& resourcesDir, Catalogue* catalogue);
// The entry of image `id`, or null when the manifest does not list it.
const ImageEntry* FindImage(const Catalogue& catalogue, uint16_t id);
