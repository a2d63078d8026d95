# Cross-compiling the converter for 64-bit Windows on Debian with mingw-w64
# (package g++-mingw-w64-x86-64-posix: the posix thread model), every library
# linked in, so that the program needs only the DLLs every Windows has.
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZAF_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZAF_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZAF_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ZAF_MINGW_TRIPLE}-windres)

# Libraries and headers of the target only; programs (node for the page) of the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${ZAF_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ runtimes and the thread library inside the program.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
