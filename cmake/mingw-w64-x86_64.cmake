# Cross-compiles the Windows layer for x86_64 with mingw-w64 (posix threads, for std::thread and
# std::mutex), linked statically so the executables need no mingw DLLs next to them under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_zeyo_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_zeyo_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_zeyo_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${_zeyo_mingw}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${_zeyo_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Tests and test discovery run the .exe files through Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-emulator.sh)
