# WindowsTests.cmake: the headless suite cross-built and run under Wine: GoogleTest from Debian's
# sources, one Wine prefix made at the start of each test run in the build directory, whose
# windows need no screen.
set(TOVRIN_WINE_PREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/scripts/wine-run.sh ${TOVRIN_WINE_PREFIX})
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

add_test(NAME windows.prefix
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/wine-prefix.sh --no-display ${TOVRIN_WINE_PREFIX})
set_tests_properties(windows.prefix PROPERTIES FIXTURES_SETUP wine_prefix TIMEOUT 120)
add_test(NAME windows.prefix_end COMMAND sh -c "/usr/lib/wine/wineserver -k || true")
set_tests_properties(windows.prefix_end PROPERTIES FIXTURES_CLEANUP wine_prefix
    ENVIRONMENT WINEPREFIX=${TOVRIN_WINE_PREFIX})
