# Cross build for 64-bit Windows with MinGW-w64: the posix-threads compiler (std::thread and
# std::mutex need it), libstdc++ and libgcc linked in so the .exe needs no DLL beside it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TESSERA_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TESSERA_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TESSERA_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TESSERA_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TESSERA_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# CLI11 is header-only: the build machine's copy serves as it is, seen through a folder of its
# own so that the rest of /usr/include (glibc's headers) stays out of the cross build.
if(CMAKE_BINARY_DIR AND EXISTS /usr/include/CLI/CLI.hpp)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/host-headers)
  file(CREATE_LINK /usr/include/CLI ${CMAKE_BINARY_DIR}/host-headers/CLI SYMBOLIC)
  set(CLI11_INCLUDE_DIR ${CMAKE_BINARY_DIR}/host-headers CACHE PATH "CLI11 headers" FORCE)
endif()

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -static")

# Programs built here run under Wine on the build machine (test discovery, scripts).
find_program(TESSERA_WINE NAMES wine64 wine PATHS /usr/lib/wine)
if(TESSERA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TESSERA_WINE})
endif()
