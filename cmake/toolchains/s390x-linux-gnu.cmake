# 64-bit big-endian: run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(ZEMBRAX_CROSS_TRIPLE s390x-linux-gnu)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-s390x-static)
set(ZEMBRAX_CROSS_LOADER ld64.so.1)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
