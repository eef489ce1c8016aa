# arm64, whose system calls have no poll: run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(ZEMBRAX_CROSS_TRIPLE aarch64-linux-gnu)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-aarch64-static)
set(ZEMBRAX_CROSS_LOADER ld-linux-aarch64.so.1)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
