# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 toolchain (the posix thread
# model, which std::thread and std::mutex need). Programs are linked statically, so vkrmig.exe
# runs on a Windows machine with nothing installed; CTest runs them through Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(_vkr_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_vkr_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_vkr_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${_vkr_mingw}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${_vkr_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The parsers' depth bounds are set for the 8 MiB stack of a Linux main thread; Windows gives
# 1 MiB unless the program asks for more, and a deeply nested input would crash it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++ -Wl,--stack,8388608")
find_program(_vkr_wine NAMES wine wine64)
if(_vkr_wine)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${_vkr_wine})
endif()
