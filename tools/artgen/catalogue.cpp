// catalogue.cpp: reads the image manifest and the icon list the resource compiler also reads.
#include "tools/artgen/catalogue.h"

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

// Calls `take` with each line that is neither blank nor a comment; stops at the first it refuses.
bool ForEachLine(const std::string& path,
                 const std::function<bool(std::istringstream& fields)>& take) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "artgen: cannot read %s\n", path.c_str());
        return false;
    }
    std::string line;
    // Counts blank and comment lines too, so the number in the message matches what an editor
    // shows.
    for (int number = 1; std::getline(in, line); ++number) {
        // getline removes only the \n, so a file with CRLF endings would otherwise leave \r on the
        // last field.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // Only a # in the first column marks a comment; an indented one goes to `take` as data.
        if (line.find_first_not_of(" \t") == std::string::npos || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        if (!take(fields)) {
            std::fprintf(stderr, "artgen: %s:%d: cannot read \"%s\"\n", path.c_str(), number,
                         line.c_str());
            return false;
        }
    }
    return true;
}

// Tested while still a long: cast to uint16_t first, 65537 would wrap to 1 and pass.
bool ValidId(long id) {
    return id >= 1 && id <= 0xFFFF;
}

} // namespace

// A failure leaves the entries read before the bad line in `catalogue`, so use it only on true.
bool ReadCatalogue(const std::string& resourcesDir, Catalogue* catalogue) {
    *catalogue = {};
    bool images = ForEachLine(resourcesDir + "/manifest", [&](std::istringstream& fields) {
        long id = 0;
        std::string storage;
        int width = 0;
        int height = 0;
        std::string extra;
        // The read into `extra` has to fail: "7 plain 40 30" passes, "7 plain 40 30 x" does not. A
        // repeated id is refused too, so FindImage has one match at most.
        if (!(fields >> id >> storage >> width >> height) || (fields >> extra) || !ValidId(id) ||
            (storage != "plain" && storage != "packed") || width <= 0 || height <= 0 ||
            FindImage(*catalogue, static_cast<uint16_t>(id)) != nullptr) {
            return false;
        }
        catalogue->images.push_back(
            {static_cast<uint16_t>(id), storage == "packed", width, height});
        return true;
    });
    // The icons are read only once the whole manifest is accepted. Lines may share a group, as
    // nothing here checks for repeats.
    return images && ForEachLine(resourcesDir + "/icons", [&](std::istringstream& fields) {
               long group = 0;
               IconEntry icon{};
               std::string extra;
               if (!(fields >> group >> icon.path >> icon.width >> icon.height) ||
                   (fields >> extra) || !ValidId(group) || icon.width <= 0 || icon.height <= 0) {
                   return false;
               }
               icon.group = static_cast<uint16_t>(group);
               catalogue->icons.push_back(icon);
               return true;
           });
}

// The pointer leads into `images`, so adding an entry can leave it dangling.
const ImageEntry* FindImage(const Catalogue& catalogue, uint16_t id) {
    for (const ImageEntry& image : catalogue.images) {
        if (image.id == id) {
            return &image;
        }
    }
    return nullptr;
}
