# check_header.cmake: fails unless HEADER compiles alone and includes only the compiler's own
# headers. Run with -DCOMPILER=... -DSOURCE_DIR=... -DWORK_DIR=... -DHEADER=... (relative to
# SOURCE_DIR).
string(MAKE_C_IDENTIFIER "${HEADER}" name)
set(source "${WORK_DIR}/only_${name}.cpp")
file(WRITE "${source}" "#include \"${HEADER}\"\n")
execute_process(
    COMMAND ${COMPILER} -std=c++20 -Wall -Wextra -Wpedantic -Werror -fsyntax-only
            -I${SOURCE_DIR} ${source}
    RESULT_VARIABLE compiled
    ERROR_VARIABLE errors)
if(NOT compiled EQUAL 0)
    message(FATAL_ERROR "${HEADER} does not compile on its own:\n${errors}")
endif()
# -MM leaves out headers found in the system directories; all that may remain is the source and
# the header.
execute_process(
    COMMAND ${COMPILER} -std=c++20 -MM -I${SOURCE_DIR} ${source}
    RESULT_VARIABLE listed
    OUTPUT_VARIABLE dependencies
    ERROR_VARIABLE errors)
if(NOT listed EQUAL 0)
    message(FATAL_ERROR "cannot list what ${HEADER} includes:\n${errors}")
endif()
string(REPLACE "\\\n" " " dependencies "${dependencies}")
string(REGEX REPLACE "^[^:]*:" "" dependencies "${dependencies}")
separate_arguments(dependencies)
foreach(file IN LISTS dependencies)
    string(STRIP "${file}" file)
    if(file STREQUAL "")
        continue()
    endif()
    get_filename_component(file "${file}" ABSOLUTE BASE_DIR "${SOURCE_DIR}")
    if(NOT file STREQUAL "${SOURCE_DIR}/${HEADER}" AND NOT file STREQUAL "${source}")
        message(FATAL_ERROR "${HEADER} includes ${file}, which is not a standard header")
    endif()
endforeach()
message(STATUS "${HEADER}: standard headers only")
