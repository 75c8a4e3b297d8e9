# Cross-build for 64-bit Windows with Debian's mingw-w64 (the posix-thread
# compilers, so that std::thread and std::mutex work), linked statically so
# that the programs need no DLLs beyond Windows' own:
#   cmake -S . -B build-win --toolchain cmake/mingw-w64.cmake -DVARNO_GUI=OFF
# When wine is installed, ctest runs the test programs under it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VARNO_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VARNO_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VARNO_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VARNO_MINGW_TRIPLE}-windres)

# Headers and libraries of the target only; programs of the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${VARNO_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

find_program(VARNO_WINE NAMES wine64 wine)
if(VARNO_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VARNO_WINE})
endif()
