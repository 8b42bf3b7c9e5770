// pack.cpp: the packer. For every output offset it finds the longest earlier match (suffix array
// with longest-common-prefix ranges), then chooses literals or copies by dynamic programming.
//
// Why the longest match is enough: the cheapest packing of the bytes from offset i + 1 onward
// never costs more than that from i onward (take the one from i, then drop its first literal or
// shorten its first copy by one byte at the same distance), so among the copies possible at i the
// longest one leads to the cheapest rest.
#include "tools/packer/pack.h"

#include <algorithm>

#include "images/images.h"

namespace {

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<uint8_t>(value >> shift));
    }
}

uint32_t ReadU32(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// Suffixes of text[0..n) in order (prefix doubling over cyclic shifts with a sentinel below
// every byte, so the cyclic order is the suffix order).
std::vector<int32_t> SuffixArray(const uint8_t* text, int32_t n) {
    const int32_t m = n + 1;
    std::vector<int32_t> order(m), rank(m), next(m), shifted(m), counts(std::max(m, 257));
    for (int32_t k = 0; k < m; ++k) {
        rank[k] = k < n ? text[k] + 1 : 0;
    }
    std::fill(counts.begin(), counts.end(), 0);
    for (int32_t k = 0; k < m; ++k) {
        ++counts[rank[k]];
    }
    for (size_t c = 1; c < counts.size(); ++c) {
        counts[c] += counts[c - 1];
    }
    for (int32_t k = m - 1; k >= 0; --k) {
        order[--counts[rank[k]]] = k;
    }
    int32_t classes = 1;
    next[order[0]] = 0;
    for (int32_t k = 1; k < m; ++k) {
        classes += rank[order[k]] != rank[order[k - 1]];
        next[order[k]] = classes - 1;
    }
    rank.swap(next);
    for (int32_t half = 1; half < m && classes < m; half <<= 1) {
        for (int32_t k = 0; k < m; ++k) {
            shifted[k] = order[k] - half < 0 ? order[k] - half + m : order[k] - half;
        }
        std::fill(counts.begin(), counts.begin() + classes, 0);
        for (int32_t k = 0; k < m; ++k) {
            ++counts[rank[shifted[k]]];
        }
        for (int32_t c = 1; c < classes; ++c) {
            counts[c] += counts[c - 1];
        }
        for (int32_t k = m - 1; k >= 0; --k) {
            order[--counts[rank[shifted[k]]]] = shifted[k];
        }
        next[order[0]] = 0;
        classes = 1;
        for (int32_t k = 1; k < m; ++k) {
            const int32_t a = order[k];
            const int32_t b = order[k - 1];
            const int32_t a2 = a + half < m ? a + half : a + half - m;
            const int32_t b2 = b + half < m ? b + half : b + half - m;
            classes += rank[a] != rank[b] || rank[a2] != rank[b2];
            next[a] = classes - 1;
        }
        rank.swap(next);
    }
    order.erase(order.begin()); // the sentinel's suffix
    return order;
}

// For each offset i: the longest match with an earlier offset (capped at the longest copy) and
// the distance back to it.
void LongestMatches(const uint8_t* text, int32_t n, std::vector<uint32_t>* lengths,
                    std::vector<uint32_t>* distances) {
    lengths->assign(n, 0);
    distances->assign(n, 0);
    if (n < 2) {
        return;
    }
    const std::vector<int32_t> order = SuffixArray(text, n);
    std::vector<int32_t> rankOf(n);
    for (int32_t r = 0; r < n; ++r) {
        rankOf[order[r]] = r;
    }
    // common[r]: common prefix of the suffixes at ranks r - 1 and r (Kasai).
    std::vector<int32_t> common(n, 0);
    for (int32_t i = 0, h = 0; i < n; ++i) {
        if (rankOf[i] == 0) {
            h = 0;
            continue;
        }
        const int32_t j = order[rankOf[i] - 1];
        while (i + h < n && j + h < n && text[i + h] == text[j + h]) {
            ++h;
        }
        common[rankOf[i]] = h;
        if (h > 0) {
            --h;
        }
    }
    // The best source for offset i is, on either side of its rank, the nearest rank whose suffix
    // starts earlier; the common prefix with it is the minimum of `common` over the ranks between.
    // A stack of ranks with increasing start offsets finds both in one scan per side; each entry
    // keeps its common prefix with the entry above it (for the top: with the rank scanned next).
    struct Entry {
        int32_t rank;
        int32_t prefix;
    };
    std::vector<Entry> stack;
    stack.reserve(n);
    for (const bool forward : {true, false}) {
        stack.clear();
        for (int32_t step = 0; step < n; ++step) {
            const int32_t r = forward ? step : n - 1 - step;
            const int32_t i = order[r];
            int32_t link = step == 0 ? 0 : (forward ? common[r] : common[r + 1]);
            while (!stack.empty() && order[stack.back().rank] > i) {
                stack.pop_back();
                if (!stack.empty()) {
                    link = std::min(link, stack.back().prefix);
                }
            }
            if (!stack.empty()) {
                stack.back().prefix = link;
                const uint32_t length =
                    static_cast<uint32_t>(std::min<int32_t>(link, MATCH_MAX_LENGTH));
                const uint32_t distance = static_cast<uint32_t>(i - order[stack.back().rank]);
                uint32_t& best = (*lengths)[i];
                if (length > best || (length == best && length > 0 && distance < (*distances)[i])) {
                    best = length;
                    (*distances)[i] = distance;
                }
            }
            stack.push_back(Entry{r, 0});
        }
    }
}

} // namespace

bool PackImage(const uint8_t* plain, uint32_t size, std::vector<uint8_t>* packed) {
    packed->clear();
    if (size > UNPACK_BUFFER_SIZE) {
        return false;
    }
    const int32_t n = static_cast<int32_t>(size);
    std::vector<uint32_t> lengths;
    std::vector<uint32_t> distances;
    LongestMatches(plain, n, &lengths, &distances);

    // cost[i]: the least cost of the bytes from i on; a copy wins only when strictly cheaper, so
    // a tie keeps the literals (fewer records, same size).
    std::vector<uint32_t> cost(size + 1, 0);
    std::vector<uint8_t> copyHere(size, 0);
    for (int32_t i = n - 1; i >= 0; --i) {
        cost[i] = LITERAL_COST + cost[i + 1];
        const uint32_t length = std::min<uint32_t>(lengths[i], size - static_cast<uint32_t>(i));
        if (length > 0 && COPY_COST + cost[i + length] < cost[i]) {
            cost[i] = COPY_COST + cost[i + length];
            copyHere[i] = 1;
        }
    }

    std::vector<uint8_t> literals;
    std::vector<uint8_t> records;
    for (uint32_t i = 0; i < size;) {
        if (!copyHere[i]) {
            literals.push_back(plain[i]);
            ++i;
            continue;
        }
        records.push_back(static_cast<uint8_t>(i));
        records.push_back(static_cast<uint8_t>(i >> 8));
        records.push_back(static_cast<uint8_t>(i >> 16));
        PutU32(records, lengths[i] | distances[i] << 10);
        i += lengths[i];
    }
    PutU32(*packed, static_cast<uint32_t>(literals.size()));
    packed->insert(packed->end(), literals.begin(), literals.end());
    PutU32(*packed, size);
    packed->insert(packed->end(), records.begin(), records.end());
    return true;
}

const char* PackedImageFault(const uint8_t* packed, uint32_t size) {
    if (size < 8) {
        return "shorter than its two counts";
    }
    const uint32_t literalCount = ReadU32(packed);
    if (literalCount > size - 8) {
        return "literal count beyond the image";
    }
    const uint32_t outputLength = ReadU32(packed + 4 + literalCount);
    if (outputLength > UNPACK_BUFFER_SIZE) {
        return "output length above the unpack buffer";
    }
    if (outputLength < 8) {
        return "output length too short for a plain header";
    }
    const uint32_t recordBytes = size - 8 - literalCount;
    if (recordBytes % MATCH_RECORD_BYTES != 0) {
        return "record area not a multiple of 7 bytes";
    }
    const uint8_t* record = packed + 8 + literalCount;
    uint64_t covered = 0;
    uint64_t copyEnd = 0;
    for (uint32_t k = 0; k < recordBytes / MATCH_RECORD_BYTES; ++k, record += MATCH_RECORD_BYTES) {
        const uint32_t position = static_cast<uint32_t>(record[0]) |
                                  static_cast<uint32_t>(record[1]) << 8 |
                                  static_cast<uint32_t>(record[2]) << 16;
        const uint32_t word = ReadU32(record + 3);
        const uint32_t length = word & MATCH_MAX_LENGTH;
        const uint32_t distance = word >> 10;
        if (position < copyEnd) {
            return "record before the end of the previous copy";
        }
        if (length < 1) {
            return "copy of length 0";
        }
        if (distance < 1 || distance > position) {
            return "copy distance outside 1..position";
        }
        if (static_cast<uint64_t>(position) + length > outputLength) {
            return "copy past the output length";
        }
        covered += length;
        copyEnd = static_cast<uint64_t>(position) + length;
    }
    if (outputLength - covered != literalCount) {
        return "literal count differs from the bytes no copy covers";
    }
    std::vector<uint8_t> output(UNPACK_BUFFER_SIZE);
    if (UnpackImage(packed, size, output.data()) != outputLength) {
        return "does not unpack to its output length";
    }
    const int32_t width = static_cast<int32_t>(ReadU32(output.data()));
    const int32_t height = static_cast<int32_t>(ReadU32(output.data() + 4));
    if (width < 0 || height < 0 ||
        8 + static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4 != outputLength) {
        return "output length differs from 8 + width x height x 4";
    }
    return nullptr;
}
