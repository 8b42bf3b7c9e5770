// texts.h: the game's words: every text the picture generator draws into the pictures, and the
// names the access layer gives to what has no words on screen. The game describes its targets
// with the same strings, so the pictures and the descriptions can never disagree. Free of
// FreeType, so the game and tests read it too.
#pragma once

#include <string_view>

constexpr std::string_view GAME_NAME = "Tovrin";
constexpr std::string_view GAME_VERSION = "Version 1.0.0";

// Control panel: wide buttons and labels.
constexpr std::string_view START_STOP_TEXT = "Start/Stop";
constexpr std::string_view HELP_TEXT = "Help";
constexpr std::string_view ABOUT_TEXT = "About";
constexpr std::string_view LEVEL_TEXT = "Level";
constexpr std::string_view SCORE_TEXT = "Score";

// Panel buttons.
constexpr std::string_view OK_TEXT = "OK";
constexpr std::string_view YES_TEXT = "Yes";
constexpr std::string_view NO_TEXT = "No";

// Lost panel, one line each.
constexpr std::string_view LOST_LINES[] = {"You have lost.", "GAME OVER.", "Try once again."};
// New-level panel.
constexpr std::string_view NEW_LEVEL_LINES[] = {"Start new level"};
// Exit-confirm panel.
constexpr std::string_view EXIT_LINES[] = {"The game will be completed.", "To continue?"};
// Stop-confirm panel.
constexpr std::string_view STOP_LINES[] = {"The current game will be stopped.", "To continue?"};

// Rules panel: three paragraphs, wrapped to the panel's width when drawn.
constexpr std::string_view RULES_PARAGRAPHS[] = {
    "The aim of game is the connection of all game bloks on a field so that \"track\" has turned "
    "out. For this purpose it is necessary to install new blocks.",
    "The blocks in \"track\" necessarily should have the neighbours in the nearest crate of a "
    "field on a vertical or horizontal. The blocks located on a diagonal can not make a "
    "\"track\".",
    "At installation of blocks it is necessary to avoid, that in line either column or diagonal "
    "there were more then five blocks."};

// About panel, below the name and the version.
constexpr std::string_view ABOUT_LINES[] = {
    "A puzzle of blocks and tracks", "Copyright 2026 The Tovrin developers",
    "Pictures drawn by its own generator", "Letters: DejaVu fonts",
    "Free software under the MIT licence"};

// Start-up and idle pictures.
constexpr std::string_view STARTUP_HINT = "Tap Start/Stop to play";
constexpr std::string_view IDLE_HINT = "Tap Start/Stop for a new game";

// Names of the targets drawn without words, for the access layer; not drawn in any picture.
constexpr std::string_view MINIMIZE_NAME = "Minimise";
constexpr std::string_view EXIT_NAME = "Exit";
constexpr std::string_view CLOSE_MARK_NAME = "Close";
