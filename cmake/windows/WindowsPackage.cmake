# WindowsPackage.cmake: the Windows build's deliverables beside tovrin.exe: the portable zip
# (the program, the licence, a short readme) and the NSIS installer, both built with the rest.
find_program(TOVRIN_MAKENSIS makensis REQUIRED)
find_program(TOVRIN_ZIP zip REQUIRED)
set(TOVRIN_EXE $<TARGET_FILE:tovrin>)
set(TOVRIN_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(TOVRIN_ICO ${CMAKE_BINARY_DIR}/platform/windows/tovrin.ico)
set(TOVRIN_VERSION_QUAD "${PROJECT_VERSION}.0")
set(TOVRIN_INSTALLER ${CMAKE_BINARY_DIR}/tovrin-${PROJECT_VERSION}-setup.exe)
set(TOVRIN_ZIPFILE ${CMAKE_BINARY_DIR}/tovrin-${PROJECT_VERSION}-windows.zip)
# The licence and the readme in Windows line endings, for Notepad's sake, in the zip and the
# installed folder alike.
set(_stage ${CMAKE_BINARY_DIR}/portable)
set(TOVRIN_LICENSE_TXT ${_stage}/LICENSE.txt)
set(TOVRIN_README_TXT ${_stage}/README.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TOVRIN_LICENSE})
file(READ ${TOVRIN_LICENSE} _license)
file(CONFIGURE OUTPUT ${TOVRIN_LICENSE_TXT} CONTENT "${_license}" @ONLY NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/platform/windows/README.txt.in ${TOVRIN_README_TXT} @ONLY
    NEWLINE_STYLE CRLF)

configure_file(${PROJECT_SOURCE_DIR}/platform/windows/installer.nsi.in
    ${CMAKE_BINARY_DIR}/installer.nsi.in @ONLY)
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/installer.nsi INPUT ${CMAKE_BINARY_DIR}/installer.nsi.in)
add_custom_command(OUTPUT ${TOVRIN_INSTALLER}
    COMMAND ${TOVRIN_MAKENSIS} -V2 -NOCD ${CMAKE_BINARY_DIR}/installer.nsi
    DEPENDS tovrin ${CMAKE_BINARY_DIR}/installer.nsi ${TOVRIN_ICO} ${TOVRIN_LICENSE_TXT}
        ${TOVRIN_README_TXT}
    COMMENT "Making the installer"
    VERBATIM)

add_custom_command(OUTPUT ${TOVRIN_ZIPFILE}
    COMMAND ${CMAKE_COMMAND} -E copy ${TOVRIN_EXE} ${_stage}/tovrin.exe
    COMMAND ${CMAKE_COMMAND} -E rm -f ${TOVRIN_ZIPFILE}
    COMMAND ${TOVRIN_ZIP} -q -X -j ${TOVRIN_ZIPFILE} ${_stage}/tovrin.exe ${_stage}/LICENSE.txt
        ${_stage}/README.txt
    DEPENDS tovrin ${TOVRIN_LICENSE_TXT} ${TOVRIN_README_TXT}
    COMMENT "Making the portable zip"
    VERBATIM)
add_custom_target(windows_packages ALL DEPENDS ${TOVRIN_INSTALLER} ${TOVRIN_ZIPFILE})
