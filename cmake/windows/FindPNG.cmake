# FindPNG.cmake (Windows build): there is no libpng for MinGW-w64 in Debian. The test support
# writes its failure pictures with its own small PNG writer instead (TOVRIN_NO_LIBPNG).
if(NOT TARGET PNG::PNG)
    add_library(PNG::PNG INTERFACE IMPORTED)
    set_target_properties(PNG::PNG PROPERTIES INTERFACE_COMPILE_DEFINITIONS TOVRIN_NO_LIBPNG)
endif()
set(PNG_FOUND TRUE)
