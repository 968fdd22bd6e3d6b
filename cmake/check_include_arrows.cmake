# Keeps the folders of src/ importing one way. Run as a test:
#   cmake -DVORLANE_SOURCE_DIR=<src folder> -P check_include_arrows.cmake
# Each folder may include from itself and from the folders its row names, nothing else: the
# ports at the bottom, the language, the journal of registry changes (journal), the skin and the shared
# window pieces (ui) above them, the subsystems above those, and the menu and the command line
# on top, which open the subsystems.
# A subsystem that needs a piece of another one gets it moved down into ui/ or language/.
# Beside the rows, two rules:
#   - a portable file (all but the window files, *_window.h/.cpp and *_window_internal.h,
#     platform/win32/ and app/) includes no window header, no adapter and no <windows.h>: it
#     builds on Linux, and the command line is such a file throughout;
#   - every project include names its folder ("startup/startup_item.h"), so that the arrow is
#     seen here.
cmake_minimum_required(VERSION 3.20)

set(allowed_platform "")
set(allowed_language platform)
set(allowed_journal platform)
set(allowed_skin platform)
set(allowed_ui platform language journal skin)
set(allowed_about platform language skin ui)
set(allowed_uninstall platform language skin ui)
set(allowed_startup platform language journal skin ui)
set(allowed_cleaners platform language journal skin ui)
set(allowed_cli platform language journal ui cleaners startup uninstall)
set(allowed_menu platform language journal skin ui about uninstall startup cleaners)
set(allowed_app platform language journal skin ui about uninstall startup cleaners cli menu)

if(NOT VORLANE_SOURCE_DIR OR NOT IS_DIRECTORY "${VORLANE_SOURCE_DIR}")
    message(FATAL_ERROR "VORLANE_SOURCE_DIR must name the src folder")
endif()

set(window_file "(_window|_window_internal)\\.(h|cpp)$")
file(GLOB_RECURSE sources RELATIVE "${VORLANE_SOURCE_DIR}"
    "${VORLANE_SOURCE_DIR}/*.h" "${VORLANE_SOURCE_DIR}/*.cpp")
list(SORT sources)
set(faults "")
set(checked 0)
foreach(source ${sources})
    string(REGEX MATCH "^[^/]+" folder "${source}")
    if(NOT source MATCHES "/")
        list(APPEND faults "${source}: a source file outside every folder")
        continue()
    endif()
    if(NOT DEFINED allowed_${folder})
        list(APPEND faults "${source}: the folder ${folder} has no row in the table")
        continue()
    endif()
    set(portable TRUE)
    if(source MATCHES "${window_file}" OR source MATCHES "^platform/win32/" OR folder STREQUAL "app")
        set(portable FALSE)
    endif()
    file(STRINGS "${VORLANE_SOURCE_DIR}/${source}" lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line ${lines})
        math(EXPR checked "${checked} + 1")
        if(line MATCHES "<windows\\.h>")
            if(portable)
                list(APPEND faults "${source}: a portable file includes <windows.h>")
            endif()
            continue()
        endif()
        if(NOT line MATCHES "\"([^\"]+)\"")
            continue()  # the standard library and the system's other headers
        endif()
        set(included "${CMAKE_MATCH_1}")
        if(NOT included MATCHES "^([a-z0-9_]+)/")
            list(APPEND faults "${source}: \"${included}\" does not name its folder")
            continue()
        endif()
        set(to "${CMAKE_MATCH_1}")
        if(NOT to STREQUAL folder AND NOT to IN_LIST allowed_${folder})
            list(APPEND faults "${source}: ${folder} may not include ${included}")
        endif()
        if(portable AND (included MATCHES "${window_file}" OR included MATCHES "^platform/win32/"))
            list(APPEND faults "${source}: a portable file includes the window header ${included}")
        endif()
    endforeach()
endforeach()

list(LENGTH sources files)
if(faults)
    list(LENGTH faults count)
    string(REPLACE ";" "\n  " listed "${faults}")
    message(FATAL_ERROR "${count} include(s) against the folders' order:\n  ${listed}")
endif()
message(STATUS "${checked} includes of ${files} files follow the folders' order")
