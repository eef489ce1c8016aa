# What the cross builds share (scripts/cross-test.sh): Debian's cross
# compiler for ZEMBRAX_CROSS_TRIPLE and its libraries under /usr/TRIPLE,
# everything linked statically, so that the program and the tests run as
# they are (i686 on an amd64 kernel, the others under qemu-user) with no
# library of that architecture installed. The tools the tests start (tmux,
# strace, bwbasic ...) are the build machine's own.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_CXX_COMPILER ${ZEMBRAX_CROSS_TRIPLE}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${ZEMBRAX_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
