# Cross-builds for 64-bit Windows with Debian's mingw-w64 compilers, the -posix variant: the
# default (win32 threads) variant has no std::thread or std::mutex.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZEV_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZEV_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZEV_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${ZEV_MINGW}-windres)

# The libraries that scripts/windows-deps builds for mingw, then the compiler's own folder.
set(ZEV_WINDOWS_DEPS "" CACHE PATH "Prefix of the mingw builds of curl, brotli and GoogleTest")
set(CMAKE_FIND_ROOT_PATH ${ZEV_WINDOWS_DEPS} /usr/${ZEV_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests (and their discovery) run the programs under wine.
find_program(ZEV_WINE wine)
if(ZEV_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ZEV_WINE})
endif()
