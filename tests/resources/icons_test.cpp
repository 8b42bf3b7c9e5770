// icons_test.cpp: the desktop icons are drawn at every theme size with real transparency, and the
// scalable one is a self-contained SVG document.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <map>
#include <png.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Reads the desktop icons from the resource folder and checks the pixels of the PNGs and the
// markup of the SVG. Each PNG goes through LoadRgba, which converts it to four bytes per pixel,
// and At then picks out single pixels. The SVG goes through ReadText and ReadXml, whose list of
// elements the last test searches for references. ReadXml has a test of its own, because the SVG
// test relies on its verdict.
const std::string ICONS = std::string(TOVRIN_RESOURCES_DIR) + "/linux/icons/";
// Each size needs its own file, named tovrin-16.png and so on.
constexpr int SIZES[] = {16, 24, 32, 48, 64, 128, 256};

// Pixels are packed row by row from the top, four bytes each in the order red, green, blue, alpha.
// After a failed open the sizes stay 0, so the size assertion stops the test before a pixel is
// read.
struct Rgba {
    int width = 0;
    int height = 0;
    bool storedWithAlpha = false;
    std::vector<uint8_t> pixels;
};

Rgba LoadRgba(const std::string& path) {
    Rgba result;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        ADD_FAILURE() << "cannot read " << path;
        return result;
    }
    // Taken before the format is replaced below: after the conversion to RGBA every image has an
    // alpha channel, whatever the file held.
    result.storedWithAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    // The requested format must be set before PNG_IMAGE_SIZE is used, because the buffer size is
    // worked out from it.
    image.format = PNG_FORMAT_RGBA;
    result.width = static_cast<int>(image.width);
    result.height = static_cast<int>(image.height);
    result.pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, result.pixels.data(), 0, nullptr)) {
        ADD_FAILURE() << "cannot decode " << path;
    }
    return result;
}

// The coordinates must lie inside the icon, and the pointer is good only while the icon lives. In
// a 16 wide icon, pixel (3, 2) starts at byte (2 * 16 + 3) * 4 = 140.
const uint8_t* At(const Rgba& icon, int x, int y) {
    return &icon.pixels[(static_cast<size_t>(y) * icon.width + x) * 4];
}

TEST(DesktopIcons, EverySizeIsSquareWithTransparentCornersAndAnOpaqueBoard) {
    for (int size : SIZES) {
        SCOPED_TRACE(size);
        Rgba icon = LoadRgba(ICONS + "tovrin-" + std::to_string(size) + ".png");
        ASSERT_EQ(icon.width, size);
        ASSERT_EQ(icon.height, size);
        EXPECT_TRUE(icon.storedWithAlpha);
        const int last = size - 1;
        for (auto [x, y] : {std::pair{0, 0}, {last, 0}, {0, last}, {last, last}}) {
            EXPECT_EQ(At(icon, x, y)[3], 0) << "corner " << x << "," << y;
        }
        // Counts half-transparent pixels along the middle row. A side that fell between two pixels
        // would be smoothed and leave some there; fully clear and fully opaque pixels are both
        // fine.
        int partial = 0;
        for (int x = 0; x < size; ++x) {
            uint8_t alpha = At(icon, x, size / 2)[3];
            partial += alpha > 0 && alpha < 255 ? 1 : 0;
        }
        EXPECT_EQ(partial, 0) << "the plate's sides lie on whole pixels";
        // The middle tile holds a block of the track; the top right one is an empty tile.
        const uint8_t* middle = At(icon, size / 2, size / 2);
        EXPECT_EQ(middle[3], 255);
        // Together these ask for orange: strong red, green at least 41 below it, and blue below
        // green.
        EXPECT_GT(middle[0], 150);
        EXPECT_GT(middle[0], middle[1] + 40);
        EXPECT_GT(middle[1], middle[2]);
        // Scaled with the icon so that the same tile is hit at each size: (12, 3) for 16 and (204,
        // 51) for 256.
        const uint8_t* empty = At(icon, size * 4 / 5, size / 5);
        EXPECT_EQ(empty[3], 255);
        EXPECT_GT(std::min({empty[0], empty[1], empty[2]}), 190);
    }
}

// A small XML reader: enough to tell a well-formed document (nested, closed, quoted) and to see
// each element's name and attributes.
struct Element {
    std::string name;
    std::map<std::string, std::string> attributes;
};

// Walks the text once with the cursor at. Elements are appended in the order of their start tags,
// so the root comes first; on failure the list may be partly filled and fault says what was wrong
// and where.
bool ReadXml(const std::string& text, std::vector<Element>* elements, std::string* fault) {
    size_t at = 0;
    // Names of the elements still open, innermost last; an end tag must match the last one.
    std::vector<std::string> open;
    int roots = 0;
    // Gives false so that a check can report and leave in one return statement. The offset is
    // wherever the cursor stands at that moment.
    auto fail = [&](const std::string& what) {
        *fault = what + " at offset " + std::to_string(at);
        return false;
    };
    auto skipSpace = [&] {
        // The cast is needed because isspace is undefined for negative char values, which bytes
        // outside ASCII can have.
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) {
            ++at;
        }
    };
    // Returns an empty string, with the cursor unmoved, when no name starts here; the start tag
    // and attribute code treat that as an error.
    auto readName = [&] {
        size_t start = at;
        while (at < text.size() && (std::isalnum(static_cast<unsigned char>(text[at])) ||
                                    text[at] == '-' || text[at] == ':' || text[at] == '_')) {
            ++at;
        }
        return text.substr(start, at - start);
    };
    if (text.compare(0, 5, "<?xml") == 0) {
        at = text.find("?>");
        if (at == std::string::npos) {
            return fail("unclosed declaration");
        }
        at += 2;
    }
    // Each round takes the text up to the next '<' and then one comment, end tag or start tag.
    while (true) {
        size_t tag = text.find('<', at);
        std::string between =
            text.substr(at, tag == std::string::npos ? std::string::npos : tag - at);
        if (open.empty() && between.find_first_not_of(" \t\r\n") != std::string::npos) {
            return fail("text outside the root element");
        }
        // Stricter than XML itself: entity references in text are refused too.
        if (between.find('&') != std::string::npos || between.find('>') != std::string::npos) {
            return fail("stray markup in text");
        }
        // The end of input is tested only after the text checks, so stray text behind the root
        // element is still caught.
        if (tag == std::string::npos) {
            break;
        }
        at = tag + 1;
        if (text.compare(at, 3, "!--") == 0) {
            at = text.find("-->", at);
            if (at == std::string::npos) {
                return fail("unclosed comment");
            }
            at += 3;
            continue;
        }
        // If '<' was the last character, at equals the size and text[at] reads as a null
        // character; the code then falls through to the error for a tag without a name.
        if (text[at] == '/') {
            ++at;
            std::string name = readName();
            skipSpace();
            if (open.empty() || open.back() != name || at >= text.size() || text[at] != '>') {
                return fail("mismatched end tag </" + name + ">");
            }
            open.pop_back();
            ++at;
            continue;
        }
        Element element;
        element.name = readName();
        if (element.name.empty()) {
            return fail("tag without a name");
        }
        while (true) {
            skipSpace();
            if (at >= text.size()) {
                return fail("unclosed tag <" + element.name + ">");
            }
            // The cursor stays on the closing mark, because the code after the loop needs it to
            // tell an open element from an empty one.
            if (text[at] == '>' || text.compare(at, 2, "/>") == 0) {
                break;
            }
            std::string name = readName();
            if (name.empty() || at >= text.size() || text[at] != '=') {
                return fail("malformed attribute in <" + element.name + ">");
            }
            ++at;
            // At the end of the text the quote becomes 0, which the check below refuses.
            char quote = at < text.size() ? text[at] : 0;
            size_t end = text.find(quote, at + 1);
            if ((quote != '"' && quote != '\'') || end == std::string::npos) {
                return fail("unquoted attribute " + name);
            }
            std::string value = text.substr(at + 1, end - at - 1);
            // emplace reports false when the name is already in the map, which is how a repeated
            // attribute is noticed.
            if (value.find('<') != std::string::npos ||
                !element.attributes.emplace(name, value).second) {
                return fail("bad or repeated attribute " + name);
            }
            at = end + 1;
        }
        // Only an element that starts while nothing is open counts as a root.
        if (open.empty() && ++roots > 1) {
            return fail("a second root element");
        }
        if (text[at] == '>') {
            open.push_back(element.name);
            ++at;
        } else {
            // An element closed by "/>" is never put on the stack, as no end tag will follow it.
            at += 2;
        }
        elements->push_back(std::move(element));
    }
    if (!open.empty()) {
        return fail("<" + open.back() + "> never closed");
    }
    // fail returns false, so the result is true only with exactly one root; empty text ends up
    // here.
    return roots == 1 || fail("no root element");
}

// A file that cannot be opened gives an empty string, which ReadXml then refuses for having no
// root element.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(DesktopIcons, ReadXmlTellsAWellFormedDocument) {
    struct Case {
        const char* text;
        bool wellFormed;
    };
    const Case cases[] = {
        {"<?xml version=\"1.0\"?>\n<a x=\"1\"><b/><!-- c --><c y='2'>t</c></a>\n", true},
        {"<a><b></a></b>", false},
        {"<a><b></a>", false},
        {"<a x=1/>", false},
        {"<a x=\"1\" x=\"2\"/>", false},
        {"<a/><b/>", false},
        {"text<a/>", false},
        {"<a x=\"1\"", false},
    };
    for (const Case& c : cases) {
        // A fresh list for each case, since ReadXml appends and does not clear.
        std::vector<Element> elements;
        std::string fault;
        EXPECT_EQ(ReadXml(c.text, &elements, &fault), c.wellFormed) << c.text << ": " << fault;
    }
}

TEST(DesktopIcons, TheScalableIconIsASelfContainedSvgOfTheLargestSize) {
    std::string text = ReadText(ICONS + "tovrin.svg");
    std::vector<Element> elements;
    std::string fault;
    // Success means there is at least one element, so front() below is valid.
    ASSERT_TRUE(ReadXml(text, &elements, &fault)) << fault;
    const Element& root = elements.front();
    EXPECT_EQ(root.name, "svg");
    EXPECT_EQ(root.attributes.at("xmlns"), "http://www.w3.org/2000/svg");
    EXPECT_EQ(root.attributes.at("version"), "1.1");
    EXPECT_EQ(root.attributes.at("viewBox"), "0 0 256 256");
    // Every reference is to an element of the document itself.
    std::map<std::string, int> ids;
    // The ids are gathered in a pass of their own because a reference may stand before the element
    // it names.
    for (const Element& element : elements) {
        if (element.attributes.count("id") != 0) {
            ++ids[element.attributes.at("id")];
        }
    }
    int references = 0;
    for (const Element& element : elements) {
        for (const auto& [name, value] : element.attributes) {
            EXPECT_EQ(name.find("href"), std::string::npos) << element.name << " " << name;
            // One value may hold several references, so the search goes on after each. For
            // "url(#a)" the bracket is at 6, and substr(4, 2) gives "#a".
            for (size_t url = value.find("url("); url != std::string::npos;
                 url = value.find("url(", url + 1)) {
                size_t end = value.find(')', url);
                ASSERT_NE(end, std::string::npos) << value;
                std::string target = value.substr(url + 4, end - url - 4);
                ASSERT_EQ(target.front(), '#') << value;
                // Exactly one: an unknown id counts as 0 and a repeated one as 2 or more.
                EXPECT_EQ(ids[target.substr(1)], 1) << value;
                ++references;
            }
        }
    }
    // Without this the checks in the loop would also pass for a document with no references.
    EXPECT_GT(references, 0);
}

} // namespace
