# Cross compiling for 64-bit ARM Linux with Debian's cross compiler (g++-aarch64-linux-gnu); the
# tests run under the user-mode emulator (qemu-user) with the target's own run-time libraries
# (libc6:arm64, libstdc++6:arm64) from their multiarch folders. The cross compiler's copies are for
# linking only: its loader with the multiarch C library, which the loader also finds, mixes two
# versions of the C library in one process.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
