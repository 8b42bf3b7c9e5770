# TovrinGame.cmake: how a program links against the whole game and one device.
#
# The game's libraries call each other in a circle (shell -> interface -> appState, rules -> the
# board view, the core -> the device -> the core, the device's main() -> WinMain), so they are
# linked as one group that the linker scans until nothing more resolves. Adding a library to the
# game is one line here.
set(TOVRIN_GAME_LIBRARIES
    shell
    interface
    display
    images
    rules
    resources
    platform
)

# Links <target> against the game and <device> (platform_desktop, platform_headless, ...); the
# device brings its link library and host libraries with it.
function(tovrin_link_game target device)
    set(_libraries ${TOVRIN_GAME_LIBRARIES} ${device})
    list(JOIN _libraries "," _group)
    target_link_libraries(${target} PRIVATE "$<LINK_GROUP:RESCAN,${_group}>")
endfunction()
