# What the cross builds share (scripts/cross-test.sh): Debian's cross
# compiler for ZEMBRAX_CROSS_TRIPLE and its libraries under /usr/TRIPLE.
# The programs are linked against those libraries where they lie, through
# the dynamic loader ZEMBRAX_CROSS_LOADER there, so that they run as they
# are (i686 on an amd64 kernel, the others under qemu-user) with no library
# of that architecture installed in the system's folders, and a library
# preloaded by a test takes effect as on a native build. The tools the
# tests start (tmux, strace, bwbasic ...) are the build machine's own.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_CXX_COMPILER ${ZEMBRAX_CROSS_TRIPLE}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${ZEMBRAX_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# An RPATH, not a RUNPATH: it is searched for the libraries' own needs too
# (libstdc++'s libm).
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-Wl,--dynamic-linker=/usr/${ZEMBRAX_CROSS_TRIPLE}/lib/${ZEMBRAX_CROSS_LOADER} -Wl,--disable-new-dtags,-rpath,/usr/${ZEMBRAX_CROSS_TRIPLE}/lib")
