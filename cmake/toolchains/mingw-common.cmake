# Shared part of the MinGW-w64 toolchain files: set KELVARO_MINGW_TRIPLE before including it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_VERSION 6.1)   # Windows 7 is the oldest system the program declares

# The posix thread model compilers: std::thread, std::mutex and friends work with them.
set(CMAKE_C_COMPILER ${KELVARO_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KELVARO_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${KELVARO_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KELVARO_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Self-contained executables: the C and C++ run-time and the thread library are linked in, so
# only system DLLs remain to be found beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# The programs' own test and run commands go through Wine on the build machine.
# The 64-bit programs run under wine64 itself; the i686 ones need the 32-bit loader.
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
  find_program(KELVARO_WINE NAMES wine64 wine)
else()
  find_program(KELVARO_WINE NAMES wine)
endif()
if(KELVARO_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KELVARO_WINE})
endif()

# Header-only libraries of the build machine, handed to the cross build one by one.
set(nlohmann_json_DIR ${CMAKE_CURRENT_LIST_DIR}/../windows-packages/nlohmann_json CACHE PATH "" FORCE)
