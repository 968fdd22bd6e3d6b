set(VORLANE_MINGW_ARCH x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
# Tests of the Windows build run under Wine here.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
