# The manual page beside the program, and a Debian package of both:
#   cmake --install BUILD --prefix /usr/local
#   cd BUILD && cpack -G DEB
include(GNUInstallDirs)

# The manual page and the changelog are installed compressed, as Debian
# wants them: the highest level, with no file name or time stored, so the
# same source gives the same bytes.
find_program(ZEMBRAX_GZIP gzip REQUIRED)
set(ZEMBRAX_COMPRESSED_DOCS)
foreach(source doc/zembrax.1 cmake/debian/changelog)
  get_filename_component(name ${source} NAME)
  set(compressed ${PROJECT_BINARY_DIR}/${name}.gz)
  add_custom_command(
    OUTPUT ${compressed}
    COMMAND ${ZEMBRAX_GZIP} -9nc ${PROJECT_SOURCE_DIR}/${source} > ${compressed}
    DEPENDS ${PROJECT_SOURCE_DIR}/${source}
    COMMENT "Compressing ${source}")
  list(APPEND ZEMBRAX_COMPRESSED_DOCS ${compressed})
endforeach()
add_custom_target(zembrax_compressed_docs ALL DEPENDS ${ZEMBRAX_COMPRESSED_DOCS})

install(FILES ${PROJECT_BINARY_DIR}/zembrax.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_BINARY_DIR}/changelog.gz ${PROJECT_SOURCE_DIR}/cmake/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME zembrax)
set(CPACK_PACKAGE_VENDOR "ZEMBRAX developers")
set(CPACK_PACKAGE_CONTACT "ZEMBRAX developers <zembrax@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "append a DOS .COM program to a BASIC file as DATA lines")
# Debian shows the long description as it stands: lines of at most 80 columns.
set(CPACK_PACKAGE_DESCRIPTION
    "zembrax reads a DOS .COM program and appends its bytes to a BASIC source
file as DATA statements of hexadecimal constants, twenty to a line, for
Quick Basic and QBasic programs that run the code with CALL ABSOLUTE.")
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
