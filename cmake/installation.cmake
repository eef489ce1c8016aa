# What `cmake --install` puts in place, and the Debian package with it
# (debian/rules installs through it): the program, its manual page, its bash
# completion, the changelog and the copyright file.
include(GNUInstallDirs)

# The removal list, build/install_removal.txt: the files an install put in
# place, the list itself where README.md's recipe keeps it, then the folders
# the install made, each before the folder it is in, so that `rm -d` in that
# order takes the install away and leaves every folder that was there
# before. Which folders are missing is seen before anything is installed.
install(CODE "set(zembrax_install_folders [[${CMAKE_INSTALL_BINDIR};${CMAKE_INSTALL_MANDIR}/man1;\
${CMAKE_INSTALL_DATADIR}/bash-completion/completions;${CMAKE_INSTALL_DOCDIR}]])")
install(CODE [[
  set(zembrax_made_folders)
  foreach(folder IN LISTS zembrax_install_folders)
    set(path "${CMAKE_INSTALL_PREFIX}/${folder}")
    while(NOT IS_DIRECTORY "$ENV{DESTDIR}${path}")
      list(APPEND zembrax_made_folders "${path}")
      get_filename_component(path "${path}" DIRECTORY)
    endwhile()
  endforeach()
]])

install(TARGETS zembrax RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The manual page names the version and carries the date of the newest
# entry of debian/changelog, never the time of the build: the same source
# gives the same page.
function(zembrax_changelog_date result)
  file(STRINGS ${PROJECT_SOURCE_DIR}/debian/changelog trailer REGEX "^ -- " LIMIT_COUNT 1)
  if(NOT trailer MATCHES ", ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    message(FATAL_ERROR "debian/changelog's newest entry has no date: ${trailer}")
  endif()
  set(day 0${CMAKE_MATCH_1})
  set(year ${CMAKE_MATCH_3})
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(FIND months ${CMAKE_MATCH_2} month)
  math(EXPR month "${month} + 1")
  # ISO 8601, as man pages date themselves: two digits for month and day.
  set(month 0${month})
  string(REGEX MATCH "..$" day ${day})
  string(REGEX MATCH "..$" month ${month})
  set(${result} ${year}-${month}-${day} PARENT_SCOPE)
endfunction()
zembrax_changelog_date(ZEMBRAX_MANUAL_DATE)
configure_file(${PROJECT_SOURCE_DIR}/doc/zembrax.1.in ${PROJECT_BINARY_DIR}/zembrax.1 @ONLY)

# The manual page and the changelog are installed compressed, as Debian
# wants them: the highest level, with no file name or time stored, so the
# same source gives the same bytes.
find_program(ZEMBRAX_GZIP gzip REQUIRED)
set(ZEMBRAX_COMPRESSED_DOCS)
foreach(source ${PROJECT_BINARY_DIR}/zembrax.1 ${PROJECT_SOURCE_DIR}/debian/changelog)
  get_filename_component(name ${source} NAME)
  set(compressed ${PROJECT_BINARY_DIR}/${name}.gz)
  # The redirection goes through sh with each path one quoted argument, so
  # the tree may lie in a folder of any name (blanks, quotes, dollars).
  add_custom_command(
    OUTPUT ${compressed}
    COMMAND sh -c "\"$0\" -9nc \"$1\" > \"$2\"" ${ZEMBRAX_GZIP} ${source} ${compressed}
    DEPENDS ${source}
    COMMENT "Compressing ${name}"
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

# Last, once every file is in place: the removal list. A folder sorts after
# the folders in it when the order is reversed.
install(CODE "set(zembrax_removal_list [[${PROJECT_BINARY_DIR}/install_removal.txt]])
set(zembrax_kept_list [[${CMAKE_INSTALL_DOCDIR}/installed-files]])")
install(CODE [[
  if(zembrax_made_folders)
    list(REMOVE_DUPLICATES zembrax_made_folders)
    list(SORT zembrax_made_folders)
    list(REVERSE zembrax_made_folders)
  endif()
  set(entries ${CMAKE_INSTALL_MANIFEST_FILES} "${CMAKE_INSTALL_PREFIX}/${zembrax_kept_list}"
              ${zembrax_made_folders})
  list(JOIN entries "\n" text)
  file(WRITE "${zembrax_removal_list}" "${text}\n")
]])
