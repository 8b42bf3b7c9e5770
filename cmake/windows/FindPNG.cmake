# FindPNG.cmake (Windows build): there is no libpng for MinGW-w64 in Debian. The tests' calls of
# libpng's simplified API are served by stb's header-only reader and writer instead
# (tests/support/png_stb); the test support writes its failure pictures with its own small PNG
# writer (TOVRIN_NO_LIBPNG).
# Only stb's own folder: the host's /usr/include must never meet the cross compiler.
find_path(TOVRIN_STB_INCLUDE stb_image.h PATHS /usr/include/stb NO_DEFAULT_PATH
    NO_CMAKE_FIND_ROOT_PATH REQUIRED)
if(NOT TARGET png_stb)
    add_library(png_stb STATIC ${PROJECT_SOURCE_DIR}/tests/support/png_stb/png_stb.cpp)
    # stb's own code is not ours to keep free of warnings; it is included as a system header.
    target_include_directories(png_stb PUBLIC ${PROJECT_SOURCE_DIR}/tests/support/png_stb)
    target_include_directories(png_stb SYSTEM PRIVATE ${TOVRIN_STB_INCLUDE})
    target_compile_options(png_stb PRIVATE ${TOVRIN_WARNINGS})
endif()
if(NOT TARGET PNG::PNG)
    add_library(PNG::PNG INTERFACE IMPORTED)
    set_target_properties(PNG::PNG PROPERTIES INTERFACE_COMPILE_DEFINITIONS TOVRIN_NO_LIBPNG
        INTERFACE_LINK_LIBRARIES png_stb)
endif()
set(PNG_FOUND TRUE)
