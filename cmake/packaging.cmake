# The manual page beside the program, and a Debian package of both:
#   cmake --install BUILD --prefix /usr/local
#   cd BUILD && cpack -G DEB
include(GNUInstallDirs)
install(FILES ${PROJECT_SOURCE_DIR}/doc/zembrax.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_PACKAGE_NAME zembrax)
set(CPACK_PACKAGE_VENDOR "ZEMBRAX developers")
set(CPACK_PACKAGE_CONTACT "ZEMBRAX developers <zembrax@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "append a DOS .COM program to a BASIC file as DATA lines")
set(CPACK_PACKAGE_DESCRIPTION
    "zembrax reads a DOS .COM program and appends its bytes to a BASIC source file as DATA statements of hexadecimal constants, twenty to a line, for Quick Basic and QBasic programs that run the code with CALL ABSOLUTE.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The exact library versions come from dpkg-shlibdeps where dpkg-dev is
# installed; without it the package names the libraries a C++ program needs.
find_program(ZEMBRAX_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(ZEMBRAX_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
endif()

include(CPack)
