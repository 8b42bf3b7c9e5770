// installer_test.cpp: the Windows installer and uninstaller under Wine, on a private X server
// managed by openbox: an upgrade replaces a running game, an uninstall with the game running
// leaves nothing, a game that will not close or a file another program holds stops both with an
// exit code and no half-done work, a portable copy running elsewhere is left alone, the installed
// folder holds what the zip does in Windows line endings with its true size in Apps & features, and
// the wizard names the game and offers to run it.
//
// One Wine prefix for this program (windows.installer.prefix), kept apart from the window
// tests' so that what one installs never meets the other.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/desktop/x_test_client.h"

namespace {

constexpr int32_t WAIT_MS = 20000;
// The installer waits up to 10 s for a game it asked to close; this is that and a slow start.
constexpr int32_t CLOSE_WAIT_MS = 30000;
constexpr const char* TITLE = "Tovrin";
// The wizard's caption, with the space its page captions leave when they are empty.
constexpr const char* SETUP_TITLE = "Tovrin Setup ";
constexpr const char* UNINSTALL_KEY =
    "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tovrin";

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool ExitedWith(const XTestChild& child, int code) {
    return WIFEXITED(child.exitStatus) && WEXITSTATUS(child.exitStatus) == code;
}

// Every line break is a carriage return and a line feed, and there is at least one.
bool WindowsLineEndings(const std::string& text) {
    size_t breaks = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            if (i == 0 || text[i - 1] != '\r') {
                return false;
            }
            breaks++;
        }
    }
    return breaks > 0;
}

class InstallerTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        display = new XTestDisplay;
        started = XTestStart(display, 1280, 1024) && XTestStartWindowManager(display);
    }

    static void TearDownTestSuite() {
        std::string command = std::string("WINEPREFIX='") + TOVRIN_WINE_PREFIX +
                              "' /usr/lib/wine/wineserver -k 2>/dev/null";
        (void)std::system(command.c_str());
        XTestStop(display);
        delete display;
    }

    void SetUp() override {
        ASSERT_TRUE(started) << display->error;
        children.reserve(32); // Start hands out references into it
    }

    void TearDown() override {
        for (XTestChild& child : children) {
            if (child.exitStatus < 0) {
                XTestKill(&child);
            }
        }
        // Whatever a test left installed goes, so that the next one starts from nothing.
        fs::path folder = InstalledFolder();
        if (!folder.empty() && fs::exists(folder / "uninstall.exe")) {
            Run({(folder / "uninstall.exe").string(), "/S"});
            WaitUntilUninstalled(folder);
        }
        if (!folder.empty()) {
            fs::remove_all(folder);
        }
        Run({"reg", "delete", UNINSTALL_KEY, "/f"});
        EXPECT_TRUE(XTestWaitForWindowGone(display, TITLE, WAIT_MS));
    }

    XTestChild& Start(const std::vector<std::string>& arguments) {
        std::vector<std::string> command{TOVRIN_WINE_RUN, TOVRIN_WINE_PREFIX};
        command.insert(command.end(), arguments.begin(), arguments.end());
        children.push_back(XTestSpawn(*display, command, {}));
        return children.back();
    }

    // Runs a Windows program to its end; its output, its exit code in *code.
    std::string Run(const std::vector<std::string>& arguments, int* code = nullptr,
                    int32_t timeoutMs = WAIT_MS) {
        XTestChild& child = Start(arguments);
        std::string output;
        std::string line;
        while (XTestReadLine(&child, timeoutMs, &line)) {
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            output += line + "\n";
        }
        bool ended = XTestWaitExit(&child, timeoutMs);
        EXPECT_TRUE(ended) << arguments[0] << " did not end";
        if (code != nullptr) {
            *code = ended && WIFEXITED(child.exitStatus) ? WEXITSTATUS(child.exitStatus) : -1;
        }
        return output;
    }

    // A silent install; its exit code.
    int Install() {
        int code = -1;
        Run({TOVRIN_WINDOWS_INSTALLER, "/S"}, &code, CLOSE_WAIT_MS);
        return code;
    }

    // The folder the installer puts the game in, under the Wine user's own profile.
    static fs::path InstalledFolder() {
        for (const auto& user :
             fs::directory_iterator(fs::path(TOVRIN_WINE_PREFIX) / "drive_c/users")) {
            fs::path folder = user.path() / "AppData/Local/Programs/Tovrin";
            if (fs::exists(folder)) {
                return folder;
            }
        }
        return {};
    }

    // The folder as Windows programs in the prefix name it.
    static std::string WindowsPath(const fs::path& folder) {
        std::string user =
            folder.parent_path().parent_path().parent_path().parent_path().filename().string();
        return "C:\\users\\" + user + "\\AppData\\Local\\Programs\\Tovrin";
    }

    static bool ShortcutThere() {
        for (const auto& user :
             fs::directory_iterator(fs::path(TOVRIN_WINE_PREFIX) / "drive_c/users")) {
            if (fs::exists(user.path() / "AppData/Roaming/Microsoft/Windows/Start Menu/Programs/"
                                         "Tovrin.lnk")) {
                return true;
            }
        }
        return false;
    }

    std::string Entry() { return Run({"reg", "query", UNINSTALL_KEY}); }

    // Starts the installed game (or what stands in its place) and waits for its window.
    XTestChild& StartInstalled(const std::vector<std::string>& options = {}) {
        std::vector<std::string> arguments{(InstalledFolder() / "tovrin.exe").string()};
        arguments.insert(arguments.end(), options.begin(), options.end());
        XTestChild& game = Start(arguments);
        EXPECT_NE(XTestWaitForWindow(display, TITLE, WAIT_MS), 0u) << "the game did not start";
        return game;
    }

    // The uninstaller runs from a copy of itself and returns at once: waits for its work.
    bool WaitUntilUninstalled(const fs::path& folder) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(CLOSE_WAIT_MS);
        while (std::chrono::steady_clock::now() < deadline) {
            if (!fs::exists(folder) && !ShortcutThere()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    // The installed program replaced by one that keeps its file busy, under a window of these
    // names: the install and the uninstall (run in place, not from its copy, so that its exit
    // code is the one seen here) each stop with exit code 2 and change nothing.
    void ExpectBothStopAndChangeNothing(const char* className, const char* title) {
        ASSERT_EQ(Install(), 0);
        fs::path folder = InstalledFolder();
        ASSERT_FALSE(folder.empty());
        fs::copy_file(TOVRIN_WINDOWS_STUBBORN, folder / "tovrin.exe",
                      fs::copy_options::overwrite_existing);
        std::string stubborn = ReadFile(TOVRIN_WINDOWS_STUBBORN);
        Start({(folder / "tovrin.exe").string(), className, title});
        ASSERT_NE(XTestWaitForWindow(display, title, WAIT_MS), 0u);

        EXPECT_EQ(Install(), 2);
        EXPECT_EQ(ReadFile(folder / "tovrin.exe"), stubborn) << "installed over a busy program";

        int code = -1;
        Run({(folder / "uninstall.exe").string(), "/S", "_?=" + WindowsPath(folder)}, &code,
            CLOSE_WAIT_MS);
        EXPECT_EQ(code, 2);
        for (const char* name : {"tovrin.exe", "LICENSE.txt", "README.txt", "uninstall.exe"}) {
            EXPECT_TRUE(fs::exists(folder / name)) << name;
        }
        EXPECT_TRUE(ShortcutThere());
        EXPECT_NE(Entry().find("DisplayVersion"), std::string::npos) << "the entry went";
    }

    static XTestDisplay* display;
    static bool started;
    std::vector<XTestChild> children;
};

XTestDisplay* InstallerTest::display = nullptr;
bool InstallerTest::started = false;

// The installed folder holds the zip's three files and the uninstaller; the texts are in
// Windows line endings there and in the zip; Apps & features shows the size they take.
TEST_F(InstallerTest, TheFolderHoldsTheZipsFilesAndTheEntryTheirSize) {
    ASSERT_EQ(Install(), 0);
    fs::path folder = InstalledFolder();
    ASSERT_FALSE(folder.empty()) << "nothing installed";
    uintmax_t bytes = 0;
    for (const char* name : {"tovrin.exe", "LICENSE.txt", "README.txt", "uninstall.exe"}) {
        ASSERT_TRUE(fs::exists(folder / name)) << name;
        bytes += fs::file_size(folder / name);
    }
    EXPECT_EQ(ReadFile(folder / "tovrin.exe"), ReadFile(TOVRIN_WINDOWS_PROGRAM));
    for (const char* name : {"LICENSE.txt", "README.txt"}) {
        std::string installed = ReadFile(folder / name);
        EXPECT_TRUE(WindowsLineEndings(installed)) << name;
        std::string command = std::string("unzip -p '") + TOVRIN_WINDOWS_ZIP + "' " + name +
                              " > '" + (fs::path(TOVRIN_TEST_OUTPUT_DIR) / name).string() + "'";
        fs::create_directories(TOVRIN_TEST_OUTPUT_DIR);
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        EXPECT_EQ(ReadFile(fs::path(TOVRIN_TEST_OUTPUT_DIR) / name), installed) << name;
    }
    std::string entry = Entry();
    size_t at = entry.find("EstimatedSize");
    ASSERT_NE(at, std::string::npos) << entry;
    at = entry.find("0x", at);
    ASSERT_NE(at, std::string::npos) << entry;
    unsigned long kilobytes = std::stoul(entry.substr(at), nullptr, 16);
    // Whole kilobytes of the sum, or of each file's own (a folder's size is counted either way).
    EXPECT_GE(kilobytes, bytes / 1024 - 4) << bytes << " bytes installed";
    EXPECT_LE(kilobytes, bytes / 1024 + 4) << bytes << " bytes installed";
}

// An older copy of the game runs from the installed folder: the install closes it and puts the
// new program in its place; the uninstall with the game running leaves nothing behind.
TEST_F(InstallerTest, AnUpgradeReplacesTheRunningGameAndAnUninstallTakesItAway) {
    ASSERT_EQ(Install(), 0);
    fs::path folder = InstalledFolder();
    ASSERT_FALSE(folder.empty());
    // The older build: the same program with bytes of its own at its end, which it never reads.
    std::string older = ReadFile(TOVRIN_WINDOWS_PROGRAM) + "an older build";
    {
        std::ofstream file(folder / "tovrin.exe", std::ios::binary | std::ios::trunc);
        file << older;
    }
    XTestChild& game = StartInstalled();
    ASSERT_EQ(Install(), 0);
    ASSERT_TRUE(XTestWaitExit(&game, WAIT_MS)) << "the old game still runs";
    EXPECT_TRUE(ExitedWith(game, 0));
    EXPECT_EQ(ReadFile(folder / "tovrin.exe"), ReadFile(TOVRIN_WINDOWS_PROGRAM))
        << "the old program is still installed";

    XTestChild& again = StartInstalled();
    int code = -1;
    Run({(folder / "uninstall.exe").string(), "/S"}, &code);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(WaitUntilUninstalled(folder));
    EXPECT_FALSE(fs::exists(folder / "tovrin.exe")) << "the game's program is still there";
    EXPECT_FALSE(fs::exists(folder)) << "the install folder is still there";
    EXPECT_FALSE(ShortcutThere());
    EXPECT_EQ(Entry().find("DisplayVersion"), std::string::npos) << "the entry is still there";
    ASSERT_TRUE(XTestWaitExit(&again, WAIT_MS)) << "the game still runs";
}

// The game's window that does not close when asked (a hung game): the wait ends in time.
TEST_F(InstallerTest, AGameThatDoesNotCloseStopsBothWithACodeAndChangesNothing) {
    ExpectBothStopAndChangeNothing("TOVRIN", TITLE);
}

// Another program keeps the installed file busy: the failed write and the failed delete are
// errors, not silent successes.
TEST_F(InstallerTest, AFileThatCannotBeReplacedOrDeletedStopsBothWithACode) {
    ExpectBothStopAndChangeNothing("OTHER", "Another program");
}

// The portable game running from its own folder is not the installed one: the install goes on
// beside it and leaves it running.
TEST_F(InstallerTest, APortableCopyRunningElsewhereIsLeftAlone) {
    XTestChild& portable = Start({TOVRIN_WINDOWS_PROGRAM});
    uint64_t window = XTestWaitForWindow(display, TITLE, WAIT_MS);
    ASSERT_NE(window, 0u);
    ASSERT_EQ(Install(), 0);
    ASSERT_FALSE(InstalledFolder().empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_LT(portable.exitStatus, 0) << "the portable copy was closed";
    EXPECT_EQ(XTestFindWindow(display, TITLE), window);
    ASSERT_TRUE(XTestCloseWindow(display, window));
    ASSERT_TRUE(XTestWaitExit(&portable, WAIT_MS));
}

// The wizard names the game in its branding line, not its maker, and its last page offers to
// run the game, ticked: Finish starts it.
TEST_F(InstallerTest, TheWizardNamesTheGameAndItsLastPageRunsIt) {
    XTestChild& setup = Start({TOVRIN_WINDOWS_INSTALLER});
    ASSERT_NE(XTestWaitForWindow(display, SETUP_TITLE, WAIT_MS), 0u);
    std::string first = Run({TOVRIN_WINDOWS_DIALOG_PEER, SETUP_TITLE});
    EXPECT_NE(first.find("\nTovrin " TOVRIN_VERSION "\n"), std::string::npos) << first;
    EXPECT_EQ(first.find("Nullsoft"), std::string::npos) << first;

    int code = -1;
    Run({TOVRIN_WINDOWS_DIALOG_PEER, SETUP_TITLE, "next"}, &code);
    ASSERT_EQ(code, 0);
    // The files' page says "Finish" too, on its way to the last page: the last page is the one
    // that offers to run the game.
    std::string last;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WAIT_MS);
    while (std::chrono::steady_clock::now() < deadline &&
           last.find("Run Tovrin") == std::string::npos) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        last = Run({TOVRIN_WINDOWS_DIALOG_PEER, SETUP_TITLE});
    }
    EXPECT_NE(last.find("\n[x] Run Tovrin\n"), std::string::npos) << last;
    Run({TOVRIN_WINDOWS_DIALOG_PEER, SETUP_TITLE, "next"}, &code);
    ASSERT_EQ(code, 0);
    ASSERT_TRUE(XTestWaitExit(&setup, WAIT_MS));
    EXPECT_TRUE(ExitedWith(setup, 0));
    uint64_t window = XTestWaitForWindow(display, TITLE, WAIT_MS);
    ASSERT_NE(window, 0u) << "Finish did not start the game";
    ASSERT_TRUE(XTestCloseWindow(display, window));
}

} // namespace
