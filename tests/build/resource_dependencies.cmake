# Checks that a change to any file the program's resource script names (its manifest, its
# icon) rebuilds the program file. Make is asked what it would do were that one file newer
# (-n -W), so nothing is touched.
#   cmake -DMAKE=<make program> -DBUILD_DIR=<build folder> -DRC=<resource script> -P this-file
get_filename_component(rc_dir ${RC} DIRECTORY)
file(STRINGS ${RC} lines)
set(named "")
foreach(line IN LISTS lines)
  # Resource statements that take their data from a file: <id> <type> "<file>"
  if(line MATCHES "^[A-Za-z0-9_]+[ \t]+[A-Za-z0-9_]+[ \t]+\"([^\"]+)\"[ \t]*$")
    get_filename_component(path ${CMAKE_MATCH_1} ABSOLUTE BASE_DIR ${rc_dir})
    list(APPEND named ${path})
  endif()
endforeach()
if(NOT named)
  message(FATAL_ERROR "${RC} names no file")
endif()

foreach(path IN LISTS named)
  execute_process(
    COMMAND ${MAKE} -n -W ${path} -f CMakeFiles/Tarvelin.dir/build.make Tarvelin.exe
    WORKING_DIRECTORY ${BUILD_DIR}
    OUTPUT_VARIABLE plan
    ERROR_VARIABLE errors
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "make could not plan the build: ${errors}")
  endif()
  if(NOT plan MATCHES "app\\.rc" OR NOT plan MATCHES "Tarvelin\\.exe")
    message(FATAL_ERROR "A change to ${path} would not rebuild Tarvelin.exe; make would run:\n${plan}")
  endif()
  message(STATUS "${path} rebuilds Tarvelin.exe")
endforeach()
