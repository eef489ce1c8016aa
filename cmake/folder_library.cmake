# A subsystem's library, whose headers are included as "<folder>/<file>.h",
# the folder named from src/ ("terminal/keys/key_decoder.h" for a room of
# a subsystem, which is a library of its own).
# The folder is reachable only through the library's own include directory,
# a directory in the build tree that holds nothing but a link to the folder:
# a target sees a folder's headers only when it links that folder's library,
# so an include the link lines do not allow (an upward one) fails to build.
# A folder of headers alone makes an interface library.
# A quoted include is looked for beside the including file first, which no
# include directory can stop: an include through "../" fails the build too.
function(zembrax_folder_library name)
  if(ARGN)
    add_library(${name} ${ARGN})
    set(scope PUBLIC)
  else()
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" root_name ${folder})
  set(root ${PROJECT_BINARY_DIR}/folder_roots/${root_name})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
  target_include_directories(${name} ${scope} ${root})

  file(GLOB folder_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${name}_includes.stamp)
  set(check ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DFOLDER=${CMAKE_CURRENT_SOURCE_DIR} -DSTAMP=${stamp} -P ${check}
    DEPENDS ${folder_files} ${check}
    COMMENT "Checking that no include in src/${folder} climbs out through ../"
    VERBATIM)
  add_custom_target(${name}_includes DEPENDS ${stamp})
  add_dependencies(${name} ${name}_includes)
endfunction()
