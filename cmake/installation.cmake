# What `cmake --install` puts in place, and the Debian package with it
# (debian/rules installs through it): the program, its manual page, its bash
# completion, the changelog and the copyright file.
include(GNUInstallDirs)

install(TARGETS zembrax RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The manual page and the changelog are installed compressed, as Debian
# wants them: the highest level, with no file name or time stored, so the
# same source gives the same bytes.
find_program(ZEMBRAX_GZIP gzip REQUIRED)
set(ZEMBRAX_COMPRESSED_DOCS)
foreach(source doc/zembrax.1 debian/changelog)
  get_filename_component(name ${source} NAME)
  set(compressed ${PROJECT_BINARY_DIR}/${name}.gz)
  # The redirection goes through sh with each path one quoted argument, so
  # the tree may lie in a folder of any name (blanks, quotes, dollars).
  add_custom_command(
    OUTPUT ${compressed}
    COMMAND sh -c "\"$0\" -9nc \"$1\" > \"$2\"" ${ZEMBRAX_GZIP} ${PROJECT_SOURCE_DIR}/${source}
            ${compressed}
    DEPENDS ${PROJECT_SOURCE_DIR}/${source}
    COMMENT "Compressing ${source}"
    VERBATIM)
  list(APPEND ZEMBRAX_COMPRESSED_DOCS ${compressed})
endforeach()
add_custom_target(zembrax_compressed_docs ALL DEPENDS ${ZEMBRAX_COMPRESSED_DOCS})

install(FILES ${PROJECT_BINARY_DIR}/zembrax.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_BINARY_DIR}/changelog.gz ${PROJECT_SOURCE_DIR}/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Where bash-completion looks for a command's completion when it is first
# completed.
install(FILES ${PROJECT_SOURCE_DIR}/completion/zembrax
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
