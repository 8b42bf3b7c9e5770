// link_names_test.cpp: which display names are one display, and the file names that follow.
#include <string>

#include <gtest/gtest.h>

#include "platform/link/link_names.h"

TEST(LinkNamesTest, EachDisplayHasOneSpelling) {
    struct Case {
        const char* display;
        const char* key;
    };
    // A local X display loses its host and screen, and its number is read as a number, so ":00"
    // equals ":0". Another host stays in the key, in lower case. A relative Wayland name is
    // resolved against the runtime directory passed below. A name that fits neither form is kept
    // whole behind "other:", and an empty one stays empty.
    const Case cases[] = {
        {":0", "x11:0"},
        {":0.0", "x11:0"},
        {":0.1", "x11:0"},
        {"unix:0", "x11:0"},
        {"unix:0.0", "x11:0"},
        {":00", "x11:0"},
        {":1", "x11:1"},
        {":10.0", "x11:10"},
        {"localhost:10.0", "x11:localhost:10"},
        {"Build-Host:2", "x11:build-host:2"},
        {"wayland-0", "wayland:/run/user/1000/wayland-0"},
        {"/run/user/1000/wayland-0", "wayland:/run/user/1000/wayland-0"},
        {"./wayland-0", "wayland:/run/user/1000/wayland-0"},
        {"wayland-1", "wayland:/run/user/1000/wayland-1"},
        {"/tmp/other/wayland-0", "wayland:/tmp/other/wayland-0"},
        {":x", "other::x"},
        {":0.y", "other::0.y"},
        {"host:", "other:host:"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LinkDisplayKey(c.display, "/run/user/1000"), c.key) << c.display;
    }
}

// The stem must be the same on every call for the same names, and must change when any one of them
// does, letter case included.
TEST(LinkNamesTest, FileNamesFollowAllThreeNames) {
    const std::string base = LinkFileStem("TOVRIN", "Tovrin", "x11:0");
    EXPECT_EQ(base, LinkFileStem("TOVRIN", "Tovrin", "x11:0"));
    EXPECT_EQ(base.rfind("link-", 0), 0u);
    // "link-" takes 5 characters and leaves 16 for the part that depends on the names.
    EXPECT_EQ(base.size(), 21u);
    // Some rows only move text across a boundary: "TOVRINTovrin" with an empty title joins to the
    // same text as "TOVRIN" with "Tovrin". Hashing the plain concatenation would make these equal.
    const char* others[][3] = {
        {"TOVRIN", "Tovrin", "x11:1"}, {"TOVRIN", "Tovrin", ""},      {"TOVRIN", "Other", "x11:0"},
        {"tovrin", "Tovrin", "x11:0"}, {"TOVRINTovrin", "", "x11:0"}, {"TOVRIN", "Tovrinx11:0", ""},
        {"", "TOVRINTovrin", "x11:0"},
    };
    for (const auto& names : others) {
        EXPECT_NE(LinkFileStem(names[0], names[1], names[2]), base)
            << names[0] << " / " << names[1] << " / " << names[2];
    }
}
