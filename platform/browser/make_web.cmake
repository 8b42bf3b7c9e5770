# make_web.cmake: writes the page with its style and scripts inside it, the service worker, whose
# cache name is a digest of every file it keeps, and the compressed copies (FILE.br, FILE.gz) of
# every text file of the web folder. Run by the build:
# cmake -DSOURCE=... -DWEB=... -DPAGE=... -DINLINE=... -DFILES=... -DBROTLI=... -DZOPFLI=...
#       -DTERSER=... -P make_web.cmake

# Each inlined file replaces the page's own tag for it, so the written page still works as it
# stands (a page file that is not inlined is fetched from beside it). The comments are for the
# page's developers and stay out of what every visit fetches: the page's own one-line comments,
# a style's comments and a script's comment lines. What every visit fetches is also made small:
# the page's indentation goes (no element of it keeps its white space as written), a style's
# white space shrinks to what its rules need, and a script is compressed and its names shortened.
file(READ ${PAGE} _page)
string(REGEX REPLACE "\n[ \t]*<!--[^\n]*-->" "" _page "${_page}")
string(REGEX REPLACE "\n[ \t]+" "\n" _page "${_page}")
foreach(_file IN LISTS INLINE)
    file(READ ${SOURCE}/${_file} _text)
    if(_file MATCHES "\\.css$")
        set(_tag "<link rel=\"stylesheet\" href=\"${_file}\">")
        set(_element style)
        string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/\n?" "" _text "${_text}")
        string(REGEX REPLACE "[ \t\n]+" " " _text "${_text}")
        string(REGEX REPLACE " ?([{};,>]) ?" "\\1" _text "${_text}")
        string(REPLACE ": " ":" _text "${_text}")
        string(REPLACE ";}" "}" _text "${_text}")
        string(STRIP "${_text}" _text)
        string(APPEND _text "\n")
    else()
        set(_tag "<script src=\"${_file}\"></script>")
        set(_element script)
        execute_process(COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs
                                ${TERSER} ${SOURCE}/${_file} --compress --mangle
                        OUTPUT_VARIABLE _text RESULT_VARIABLE _failed)
        if(_failed)
            message(FATAL_ERROR "terser could not compress ${_file}")
        endif()
    endif()
    string(FIND "${_page}" "${_tag}" _at)
    if(_at LESS 0)
        message(FATAL_ERROR "${PAGE} has no ${_tag} to put ${_file} in")
    endif()
    string(TOLOWER "${_text}" _lower)
    string(FIND "${_lower}" "</${_element}" _closing)
    if(_closing GREATER_EQUAL 0)
        message(FATAL_ERROR "${_file} holds </${_element}, which would end it inside the page")
    endif()
    string(REPLACE "${_tag}" "<${_element}>\n${_text}</${_element}>" _page "${_page}")
endforeach()
# Written only when it changes, as configure_file does, so that its copies stay as they are.
set(_old "")
if(EXISTS ${WEB}/index.html)
    file(READ ${WEB}/index.html _old)
endif()
if(NOT _old STREQUAL _page)
    file(WRITE ${WEB}/index.html "${_page}")
endif()

set(_digests "")
foreach(_file IN LISTS FILES)
    if(_file STREQUAL "./")
        continue()
    endif()
    file(SHA256 ${WEB}/${_file} _digest)
    string(APPEND _digests "${_digest}")
endforeach()
string(SHA256 _version "${_digests}")
string(SUBSTRING "${_version}" 0 16 TOVRIN_WEB_VERSION)
set(TOVRIN_WEB_FILES "")
foreach(_file IN LISTS FILES)
    if(NOT TOVRIN_WEB_FILES STREQUAL "")
        string(APPEND TOVRIN_WEB_FILES ", ")
    endif()
    string(APPEND TOVRIN_WEB_FILES "'${_file}'")
endforeach()
configure_file(${SOURCE}/sw.js.in ${WEB}/sw.js @ONLY)

# A copy is written again only when its file is newer: the program's takes a second or two.
file(GLOB _texts ${WEB}/*.html ${WEB}/*.js ${WEB}/*.css ${WEB}/*.wasm ${WEB}/*.webmanifest)
foreach(_file IN LISTS _texts)
    if(NOT EXISTS ${_file}.br OR ${_file} IS_NEWER_THAN ${_file}.br)
        execute_process(COMMAND ${BROTLI} --best --force --output=${_file}.br ${_file}
                        RESULT_VARIABLE _failed)
        if(_failed)
            message(FATAL_ERROR "brotli could not compress ${_file}")
        endif()
    endif()
    if(NOT EXISTS ${_file}.gz OR ${_file} IS_NEWER_THAN ${_file}.gz)
        execute_process(COMMAND ${ZOPFLI} --gzip -c ${_file} OUTPUT_FILE ${_file}.gz
                        RESULT_VARIABLE _failed)
        if(_failed)
            message(FATAL_ERROR "zopfli could not compress ${_file}")
        endif()
    endif()
endforeach()
