// link_names.cpp: the display's one spelling and the link's file names.
#include "platform/link/link_names.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>

namespace {

// Empty text is no number, so "host:" and ":0." (a dot with no screen after it) both end up under
// "other:" in LinkDisplayKey.
bool AllDigits(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// "007" and "7" are the same display.
std::string WithoutLeadingZeros(std::string_view digits) {
    // Text of zeros alone has no such digit, so "000" becomes "0", not an empty number.
    size_t first = digits.find_first_not_of('0');
    return first == std::string_view::npos ? std::string("0") : std::string(digits.substr(first));
}

std::string Lowercase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

} // namespace

std::string LinkDisplayKey(std::string_view display, std::string_view runtimeDirectory) {
    if (display.empty()) {
        return {};
    }
    // The last colon splits the name, so a host that itself holds colons stays whole: "::1:0"
    // gives host "::1" and number "0".
    size_t colon = display.rfind(':');
    if (colon == std::string_view::npos) {
        std::filesystem::path socket(display);
        if (socket.is_relative()) {
            socket = std::filesystem::path(runtimeDirectory) / socket;
        }
        // Normalizing works on the text alone: "." and ".." go, but symbolic links are not
        // followed and the socket need not exist.
        return "wayland:" + socket.lexically_normal().string();
    }
    std::string_view host = display.substr(0, colon);
    std::string_view rest = display.substr(colon + 1);
    // Without a dot, find gives npos and the number is all of the rest; equal sizes below
    // therefore mean no screen was given.
    std::string_view number = rest.substr(0, rest.find('.'));
    bool screenWellFormed =
        number.size() == rest.size() || AllDigits(rest.substr(number.size() + 1));
    if (!AllDigits(number) || !screenWellFormed) {
        return "other:" + std::string(display);
    }
    if (host.empty() || host == "unix") {
        return "x11:" + WithoutLeadingZeros(number);
    }
    return "x11:" + Lowercase(host) + ":" + WithoutLeadingZeros(number);
}

std::string LinkFileStem(std::string_view className, std::string_view title,
                         std::string_view displayKey) {
    // Separate processes must reach the same value from the same names, which std::hash does not
    // promise; the multiplication wraps modulo 2^64.
    uint64_t hash = 14695981039346656037ull;
    const std::string_view parts[3] = {className, title, displayKey};
    for (std::string_view part : parts) {
        for (char c : part) {
            // Without the cast, a signed char above 0x7F would sign-extend and change the hash's
            // upper bits.
            hash = (hash ^ static_cast<uint8_t>(c)) * 1099511628211ull;
        }
        hash = (hash ^ 0xFFu) * 1099511628211ull; // keeps "ab"+"c" apart from "a"+"bc"
    }
    char stem[32];
    std::snprintf(stem, sizeof stem, "link-%016llx", static_cast<unsigned long long>(hash));
    return stem;
}
