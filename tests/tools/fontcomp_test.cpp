// fontcomp_test.cpp: the font compiler run on a tiny atlas: the coverage it cuts out of the
// picture, and the one message naming file and line that stops the build on a faulty metric.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs the font compiler as a separate program on files made for each run and checks its exit
// status, its error text and the source it generates. Metrics builds a metrics text that tests
// extend or damage; Compile writes it beside a 4 x 2 picture in a fresh folder, runs the program
// and gathers everything into an Outcome before the folder is deleted. ReadText gives an empty
// string for a file that does not exist, so a run that wrote no table still yields an Outcome.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Metrics for both faces with every glyph empty but `A` (65), a 2 x 2 bitmap at (1, 0); `extra`
// is put after the regular face's glyphs.
std::string Metrics(const std::string& extra) {
    std::string text = "# a comment\n";
    for (const char* face : {"regular", "bold"}) {
        text += std::string("face ") + face + " 13 12 3 15\n";
        for (int code = 32; code <= 126; ++code) {
            text += "glyph " + std::to_string(code) +
                    (code == 65 ? " 1 0 2 2 0 9 8\n" : " 0 0 0 0 0 0 4\n");
        }
        // Made a string because == on two char pointers would compare addresses.
        if (std::string(face) == "regular") {
            text += extra;
        }
    }
    return text;
}

struct Outcome {
    // The program's exit code, or -1 if it did not end by exiting.
    int status;
    std::string errors;
    bool wrote;
    std::string source;
};

Outcome Compile(const std::string& metrics) {
    // Test name and process id together keep tests that run at the same time out of each other's
    // folders.
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::path root =
        fs::temp_directory_path() / ("fontcomp-test-" + std::to_string(getpid()) + "-" + name);
    fs::remove_all(root);
    fs::create_directories(root);
    // Grey ink on white: 255 - 200 = 55 is coverage 200.
    const uint8_t grey[] = {255, 55, 0, 255, 255, 128, 254, 255};
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 4;
    image.height = 2;
    image.format = PNG_FORMAT_GRAY;
    // EXPECT and not ASSERT, which cannot be used in a function that returns a value.
    EXPECT_NE(png_image_write_to_file(&image, (root / "font.png").c_str(), 0, grey, 0, nullptr), 0);
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // program starts.
    std::ofstream(root / "font.txt") << metrics;
    std::string command = std::string(FONTCOMP_PATH) + " '" + (root / "font.png").string() + "' '" +
                          (root / "font.txt").string() + "' '" + (root / "table.cpp").string() +
                          "' 2>'" + (root / "errors").string() + "'";
    int status = std::system(command.c_str());
    // system() returns a wait status that has to be unpacked. The files are read here, ahead of
    // the removal below.
    Outcome run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadText(root / "errors"),
                fs::exists(root / "table.cpp"), ReadText(root / "table.cpp")};
    fs::remove_all(root);
    return run;
}

TEST(FontCompiler, CutsEachGlyphsCoverageOutOfTheAtlas) {
    Outcome run = Compile(Metrics("kern 65 86 -1\nkern 84 97 -2\n"));
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(run.wrote);
    // Only `A` has pixels: (1, 0), (2, 0), (1, 1), (2, 1) inverted, in both faces.
    EXPECT_NE(run.source.find("COVERAGE_0[] = {\n    200, 255, 127, 1,\n};"), std::string::npos)
        << run.source.substr(0, 400);
    // The bold face has the same entry for `A`, so it cuts out the same four values.
    EXPECT_NE(run.source.find("COVERAGE_1[] = {\n    200, 255, 127, 1,\n};"), std::string::npos);
    EXPECT_NE(run.source.find("{65, 86, -1}, {84, 97, -2},"), std::string::npos);
    // `A`'s record: its size, offsets, advance and where its coverage starts; `B` after it.
    EXPECT_NE(run.source.find("{2, 2, 0, 9, 8, 0}, {0, 0, 0, 0, 4, 4},"), std::string::npos);
}

TEST(FontCompiler, AFaultyMetricStopsWithOneLineAndNoTable) {
    struct Case {
        const char* extra;
        const char* says;
    };
    const Case cases[] = {
        {"glyph 65 1 0 2 2 0 9 8\n", "font.txt:98: glyph 65 given twice"},
        {"kern 84 97 -2\nkern 65 86 -1\n", "font.txt:99: kerning pairs out of order"},
        {"kern 65 200 -1\n", "font.txt:98: second code 200 outside 32..126"},
        {"glyph\n", "font.txt:98: code missing or not a number"},
        {"shade 1 2\n", "font.txt:98: unknown line \"shade\""},
        {"kern 65 86 -1 extra\n", "font.txt:98: unexpected \"extra\" at the end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra);
        Outcome run = Compile(Metrics(c.extra));
        EXPECT_EQ(run.status, 1);
        EXPECT_FALSE(run.wrote);
        EXPECT_NE(run.errors.find(c.says), std::string::npos) << run.errors;
        // The first line break is the last character, so there is exactly one line. Empty text
        // would pass this too, but not the check before it.
        EXPECT_EQ(run.errors.find('\n'), run.errors.size() - 1) << run.errors;
    }
    struct Whole {
        std::string metrics;
        const char* says;
    };
    std::string outside = Metrics("");
    // The first match is in the regular face. Moved to column 3 of a picture 4 wide, the glyph has
    // room for a width of 1 at most.
    outside.replace(outside.find("glyph 65 1 0 2 2"), 16, "glyph 65 3 0 2 2");
    std::string missing = Metrics("");
    // Takes the whole line with its line break, and from the regular face only; the bold face
    // keeps its glyph 90.
    missing.erase(missing.find("glyph 90 "), std::string("glyph 90 0 0 0 0 0 0 4\n").size());
    const Whole wholes[] = {
        {outside, "font.txt:36: width 2 outside 0..1"},
        {missing, "face regular has no glyph 90"},
        {"face bold 13 12 3 15\n", "font.txt:1: face \"bold\" where \"regular\" belongs"},
        {"face regular 13 12 3 15\n", "1 faces where 2 belong"},
    };
    for (const Whole& w : wholes) {
        SCOPED_TRACE(w.says);
        Outcome run = Compile(w.metrics);
        // Status 1 is a reported fault; a crash would not pass for one, as it gives -1 or another
        // code.
        EXPECT_EQ(run.status, 1);
        EXPECT_FALSE(run.wrote);
        EXPECT_NE(run.errors.find(w.says), std::string::npos) << run.errors;
    }
}

} // namespace
