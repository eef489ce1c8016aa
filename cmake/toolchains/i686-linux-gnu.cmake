# 32-bit x86: run directly, a real 32-bit process on an amd64 kernel.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(ZEMBRAX_CROSS_TRIPLE i686-linux-gnu)
set(ZEMBRAX_CROSS_LOADER ld-linux.so.2)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
