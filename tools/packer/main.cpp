// main.cpp: the `packer` command: packs one plain image file into the packed layout.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "tools/packer/pack.h"

// Reads the whole plain image into memory, packs it, and opens the output file only once the
// packed bytes have passed the layout check, so a refused image leaves an existing output
// untouched.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: packer PLAIN-IMAGE PACKED-IMAGE\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "packer: cannot read %s\n", argv[1]);
        return 1;
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<uint8_t> plain((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    std::vector<uint8_t> packed;
    if (!PackImage(plain.data(), static_cast<uint32_t>(plain.size()), &packed)) {
        std::fprintf(stderr, "packer: %s is larger than the unpack buffer\n", argv[1]);
        return 1;
    }
    // Packing never looks at the image header, so a 5-byte input packs but is refused here.
    if (const char* fault = PackedImageFault(packed.data(), static_cast<uint32_t>(packed.size()))) {
        std::fprintf(stderr, "packer: %s: %s\n", argv[1], fault);
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(packed.data()),
              static_cast<std::streamsize>(packed.size()));
    // A failed open is caught here too, since the stream stays failed through the write.
    if (!out) {
        std::fprintf(stderr, "packer: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("%s: %zu -> %zu bytes\n", argv[1], plain.size(), packed.size());
    return 0;
}
