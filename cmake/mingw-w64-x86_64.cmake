# Cross build for 64-bit Windows with Debian's MinGW-w64 compilers.
# The posix-thread variants are used because the win32-thread ones lack std::thread and
# std::mutex in GCC 12's libstdc++.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triple}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One self-contained exe: libgcc, libstdc++ and winpthread linked in, so that only
# system DLLs (KERNEL32, msvcrt) are needed on the teacher's machine. Without a link
# time stamp in the header the same sources give the same exe.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--no-insert-timestamp")
# A shipped exe without symbols; stripping afterwards would stamp the time back in.
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")

# Test programs run through Wine; wine64 lives outside PATH on Debian.
find_program(SCOREDIST_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(SCOREDIST_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${SCOREDIST_WINE})
endif()
