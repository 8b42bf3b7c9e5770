# Install rules and the Debian package: the game as a desktop system expects to find it.

set(TOVRIN_APP_ID "io.github.tovrin.Tovrin")
set(TOVRIN_LINUX_DIR "${PROJECT_SOURCE_DIR}/resources/linux")

# Debian keeps games in /usr/games; elsewhere the ordinary bin/ is the games directory.
if(EXISTS "/etc/debian_version")
    set(TOVRIN_GAMES_DIR "games")
else()
    set(TOVRIN_GAMES_DIR "${CMAKE_INSTALL_BINDIR}")
endif()

install(TARGETS tovrin RUNTIME DESTINATION "${TOVRIN_GAMES_DIR}")
install(FILES "${TOVRIN_LINUX_DIR}/${TOVRIN_APP_ID}.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${TOVRIN_LINUX_DIR}/${TOVRIN_APP_ID}.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
# The desktop icon, drawn for each size of the hicolor theme and as SVG (the window's own icon is
# the program's icon resource).
foreach(_size 16 24 32 48 64 128 256)
    install(FILES "${TOVRIN_LINUX_DIR}/icons/tovrin-${_size}.png"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps"
            RENAME "${TOVRIN_APP_ID}.png")
endforeach()
install(FILES "${TOVRIN_LINUX_DIR}/icons/tovrin.svg"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps"
        RENAME "${TOVRIN_APP_ID}.svg")

# Debian wants the manual page and the changelog compressed, reproducibly (no name, no time).
set(_packaged "${CMAKE_BINARY_DIR}/packaged")
add_custom_command(
    OUTPUT "${_packaged}/tovrin.6.gz" "${_packaged}/changelog.gz"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${_packaged}"
    COMMAND gzip -9 -n -c "${PROJECT_SOURCE_DIR}/docs/tovrin.6" > "${_packaged}/tovrin.6.gz"
    COMMAND gzip -9 -n -c "${TOVRIN_LINUX_DIR}/debian/changelog" > "${_packaged}/changelog.gz"
    DEPENDS "${PROJECT_SOURCE_DIR}/docs/tovrin.6" "${TOVRIN_LINUX_DIR}/debian/changelog"
    VERBATIM)
add_custom_target(packaged_docs ALL DEPENDS "${_packaged}/tovrin.6.gz" "${_packaged}/changelog.gz")
install(FILES "${_packaged}/tovrin.6.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")
install(FILES "${_packaged}/changelog.gz" "${TOVRIN_LINUX_DIR}/debian/copyright"
        DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/doc/tovrin")

set(CPACK_PACKAGE_NAME "tovrin")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "The Tovrin developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "block puzzle: join every block without a line of five")
set(CPACK_PACKAGE_DESCRIPTION
    "Tovrin is a single-player puzzle on a 12 by 12 board. Tap empty cells to place
blocks. A level is won when all blocks form one group joined through
horizontal and vertical neighbours; the game is lost as soon as a placed
block completes a run of five or more in a row, column or diagonal.")
set(CPACK_PACKAGE_CONTACT "Tovrin developers <developers@tovrin.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_GENERATOR "DEB")
include(CPack)
