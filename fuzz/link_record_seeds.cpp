// link_record_seeds.cpp: writes the link record fuzzer's seeds into the directory it is given:
// the requests a second start really sends, the replies, and a few near misses of them.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/link/link_record.h"

namespace {

// Replaces a file already at the path. True means every byte was written and the close succeeded
// too.
bool WriteSeed(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose stands first so that the file is closed even after a short write; its result counts
    // because buffered bytes may fail only when flushed here.
    return std::fclose(file) == 0 && written;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    // The directory has to exist already, as fopen creates files but not directories.
    const std::string directory = argv[1];
    struct Seed {
        LinkRequest request;
        const char* className;
        const char* title;
        const char* display;
    };
    const Seed seeds[] = {
        {LINK_REQUEST_FIND, "TOVRIN", "Tovrin", "x11:0"},
        {LINK_REQUEST_RESUME, "TOVRIN", "Tovrin", "x11:0"},
        {LINK_REQUEST_RESUME, "TOVRIN", "Tovrin", "wayland:/run/user/1000/wayland-0"},
        {LINK_REQUEST_FIND, "TOVRIN", "Tovrin", ""},
        {LINK_REQUEST_FIND, "", "", ""},
    };
    // Numbers the files across all seeds, three to each: the second seed gives record-3 whole,
    // record-4 one byte short and record-5 cut to half.
    int count = 0;
    // Once this turns false, the && chains skip all later writes, and count stops advancing with
    // them.
    bool ok = true;
    for (const Seed& seed : seeds) {
        std::vector<uint8_t> bytes(LINK_RECORD_BYTES);
        ok = ok &&
             MakeLinkRecord(seed.request, seed.className, seed.title, seed.display, bytes.data());
        ok = ok && WriteSeed(directory + "/record-" + std::to_string(count++), bytes);
        // The same request cut short, and the first half only.
        bytes.pop_back();
        ok = ok && WriteSeed(directory + "/record-" + std::to_string(count++), bytes);
        // The same vector shrinks step by step, so the whole record must be written before
        // pop_back and the shorter one before this resize.
        bytes.resize(LINK_RECORD_BYTES / 2);
        ok = ok && WriteSeed(directory + "/record-" + std::to_string(count++), bytes);
    }
    for (bool accepted : {true, false}) {
        std::vector<uint8_t> reply(LINK_REPLY_BYTES);
        MakeLinkReply(accepted, reply.data());
        // The accepting reply goes to reply-1, the other to reply-0.
        ok = ok && WriteSeed(directory + "/reply-" + std::to_string(accepted ? 1 : 0), reply);
    }
    if (!ok) {
        std::fprintf(stderr, "%s: cannot write the seeds into %s\n", argv[0], directory.c_str());
        return 1;
    }
    return 0;
}
