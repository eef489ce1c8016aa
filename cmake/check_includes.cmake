# Fails when a source or header in FOLDER includes a file through "../":
# such an include reaches any folder past the layering that the include
# directories hold to. Touches STAMP when all is well.
#   cmake -DFOLDER=dir -DSTAMP=file -P check_includes.cmake
file(GLOB sources ${FOLDER}/*.h ${FOLDER}/*.cpp)
set(found "")
foreach(source ${sources})
  file(STRINGS ${source} climbing REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]\\.\\./")
  foreach(line ${climbing})
    string(APPEND found "\n  ${source}: ${line}")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "Includes through \"../\" pass by the folder layering; "
                      "name the folder instead (\"run/run.h\"):${found}")
endif()
file(TOUCH ${STAMP})
