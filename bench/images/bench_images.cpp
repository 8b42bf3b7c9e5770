// bench_images.cpp: figures for the game's packed images. Decoding speed of UnpackImage in MB/s
// of output against memcpy of as many bytes and LZ4_decompress_safe of the same plain image, as
// ratios from the same run; then the sizes against the PNG source, lz4 -12 and zstd -19, with
// the time the packer takes. Prints tables; passes or fails nothing.
#include <lz4.h>
#include <lz4hc.h>
#include <zstd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "images/images.h"
#include "tools/packer/pack.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty vector, since the iterator over the failed stream
// equals the end iterator at once.
std::vector<uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

// Keeps the compiler from dropping work whose result nothing reads.
void Touch(const void* memory) {
    // The empty assembly emits no instruction, but it takes the pointer and claims to touch
    // memory, so the compiler must finish the stores before it and may not reuse values it read
    // earlier.
    asm volatile("" : : "r"(memory) : "memory");
}

// Seconds per run of `work`, the best of several batches of about 20 ms each.
template <typename Work> double SecondsPerRun(Work work) {
    using Clock = std::chrono::steady_clock;
    // Doubles the run count until one batch passes 20 ms, so that reading the clock weighs next to
    // nothing. Work of 30 us goes on to 1024 runs: 512 take about 15 ms, 1024 about 31 ms.
    uint32_t runs = 1;
    for (;;) {
        const auto start = Clock::now();
        for (uint32_t k = 0; k < runs; ++k) {
            work();
        }
        if (std::chrono::duration<double>(Clock::now() - start).count() > 0.02) {
            break;
        }
        runs *= 2;
    }
    // Starts above any real time, so the first batch replaces it. The minimum is kept because
    // interruptions only add time.
    double best = 1e9;
    for (int batch = 0; batch < 7; ++batch) {
        const auto start = Clock::now();
        for (uint32_t k = 0; k < runs; ++k) {
            work();
        }
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count() / runs);
    }
    return best;
}

struct Image {
    std::string id;
    std::vector<uint8_t> packed;
    std::vector<uint8_t> plain;
    uintmax_t pngBytes;
};

} // namespace

int main() {
    std::vector<Image> images;
    for (const fs::directory_entry& entry : fs::directory_iterator(PACKED_IMAGE_DIR)) {
        if (entry.path().extension() != ".packed") {
            continue;
        }
        Image image{entry.path().stem().string(), ReadFile(entry.path()), {}, 0};
        image.plain.resize(UNPACK_BUFFER_SIZE);
        // The argument is evaluated first: UnpackImage writes into the full UNPACK_BUFFER_SIZE
        // bytes, and only then is the vector cut to the length it returned.
        image.plain.resize(UnpackImage(
            image.packed.data(), static_cast<uint32_t>(image.packed.size()), image.plain.data()));
        const fs::path png = fs::path(PICTURE_DIR) / (image.id + ".png");
        // Without a PNG of the same id the table shows 0, and the PNG total leaves the image out.
        image.pngBytes = fs::exists(png) ? fs::file_size(png) : 0;
        images.push_back(std::move(image));
    }
    // Directory order is unspecified. Ids compare as text, so "10" comes before "9".
    std::sort(images.begin(), images.end(),
              [](const Image& a, const Image& b) { return a.id < b.id; });
    if (images.empty()) {
        std::printf("no packed images in %s\n", PACKED_IMAGE_DIR);
        return 1;
    }

    // Allocated once, before the timing, and shared by the two decoders and the copy, so its
    // allocation enters no figure.
    std::vector<uint8_t> output(UNPACK_BUFFER_SIZE);
    std::printf("Decoding, MB/s of output (1 MB = 10^6 bytes)\n");
    std::printf("%5s %8s %10s %10s %10s %12s %12s\n", "id", "N", "unpack", "memcpy", "lz4",
                "unpack/memcpy", "unpack/lz4");
    for (const Image& image : images) {
        const uint32_t n = static_cast<uint32_t>(image.plain.size());
        std::vector<char> lz4(LZ4_compressBound(static_cast<int>(n)));
        // Compressed into worst-case room, then cut to the real length, which the decoder below
        // takes as its input size. None of this is timed.
        lz4.resize(LZ4_compress_HC(reinterpret_cast<const char*>(image.plain.data()), lz4.data(),
                                   static_cast<int>(n), static_cast<int>(lz4.size()), 12));
        const double unpack = SecondsPerRun([&] {
            UnpackImage(image.packed.data(), static_cast<uint32_t>(image.packed.size()),
                        output.data());
            Touch(output.data());
        });
        const double copy = SecondsPerRun([&] {
            // The source never changes, so without this touch the compiler could treat repeated
            // copies as one.
            Touch(image.plain.data());
            std::memcpy(output.data(), image.plain.data(), n);
            Touch(output.data());
        });
        const double lz4Time = SecondsPerRun([&] {
            LZ4_decompress_safe(lz4.data(), reinterpret_cast<char*>(output.data()),
                                static_cast<int>(lz4.size()), static_cast<int>(output.size()));
            Touch(output.data());
        });
        // Speeds are bytes / seconds / 10^6; the ratios divide the times the other way round,
        // which makes them ratios of speeds. 100,000 bytes unpacked in 100 us are 1000 MB/s, and
        // beside a 10 us memcpy that gives 0.100.
        std::printf("%5s %8u %10.0f %10.0f %10.0f %12.3f %12.3f\n", image.id.c_str(), n,
                    n / unpack / 1e6, n / copy / 1e6, n / lz4Time / 1e6, copy / unpack,
                    lz4Time / unpack);
    }

    std::printf("\nSizes in bytes; pack ms is the packer's time for the image\n");
    std::printf("%5s %8s %8s %8s %8s %8s %8s\n", "id", "plain", "PNG", "packed", "lz4-12",
                "zstd-19", "pack ms");
    uintmax_t totals[5] = {};
    double packTotal = 0;
    for (const Image& image : images) {
        const int n = static_cast<int>(image.plain.size());
        const char* plain = reinterpret_cast<const char*>(image.plain.data());
        std::vector<char> lz4(LZ4_compressBound(n));
        const int lz4Bytes =
            LZ4_compress_HC(plain, lz4.data(), n, static_cast<int>(lz4.size()), 12);
        std::vector<char> zstd(ZSTD_compressBound(image.plain.size()));
        const size_t zstdBytes =
            ZSTD_compress(zstd.data(), zstd.size(), plain, image.plain.size(), 19);
        std::vector<uint8_t> packed;
        // Packing is timed in a single run, not as the best of several batches, so this figure can
        // vary more than the decoding ones.
        const auto start = std::chrono::steady_clock::now();
        PackImage(image.plain.data(), static_cast<uint32_t>(n), &packed);
        const double packMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        // Same order as the headings; the totals are summed by this index.
        const uintmax_t row[5] = {static_cast<uintmax_t>(n), image.pngBytes, image.packed.size(),
                                  static_cast<uintmax_t>(lz4Bytes), zstdBytes};
        for (int k = 0; k < 5; ++k) {
            totals[k] += row[k];
        }
        packTotal += packMs;
        std::printf("%5s %8ju %8ju %8ju %8ju %8ju %8.1f\n", image.id.c_str(), row[0], row[1],
                    row[2], row[3], row[4], packMs);
    }
    std::printf("%5s %8ju %8ju %8ju %8ju %8ju %8.1f\n", "total", totals[0], totals[1], totals[2],
                totals[3], totals[4], packTotal);
    return 0;
}
