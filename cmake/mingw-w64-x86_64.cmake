# Cross build for 64-bit Windows with Debian's MinGW-w64 compilers.
# The posix-thread variants are used because the win32-thread ones lack std::thread and
# std::mutex in GCC 12's libstdc++.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triple}-windres)
# The LTO plugin's archiver, so that static libraries built with -flto link.
set(CMAKE_AR ${mingw_triple}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${mingw_triple}-gcc-ranlib-posix CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One self-contained exe: libgcc, libstdc++ and winpthread linked in, so that only
# system DLLs (KERNEL32, msvcrt) are needed on the teacher's machine.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Test programs run through Wine; wine64 lives outside PATH on Debian.
find_program(SCOREDIST_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(SCOREDIST_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${SCOREDIST_WINE})
endif()
