# Reads the #include lines of every source under SOURCE_DIR/src against the floors of
# cmake/floors.cmake, names each include that reaches a floor its source does not stand on, and
# fails when there is one; writes STAMP, where given, when there is none. Run by the build before
# anything is compiled, and by the tests on trees of their own:
#   cmake -DSOURCE_DIR=folder [-DSTAMP=file] -P cmake/check_floors.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/floors.cmake)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=folder [-DSTAMP=file] -P check_floors.cmake")
endif()
get_filename_component(src "${SOURCE_DIR}/src" ABSOLUTE)

# The line number of the first line of FILE that is LINE.
function(line_number file line out)
  file(READ "${file}" content)
  string(FIND "${content}" "${line}" at)
  string(SUBSTRING "${content}" 0 ${at} before)
  string(REGEX MATCHALL "\n" breaks "${before}")
  list(LENGTH breaks count)
  math(EXPR number "${count} + 1")
  set(${out} ${number} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources LIST_DIRECTORIES false RELATIVE "${src}" "${src}/*.hpp" "${src}/*.cpp"
  "${src}/*.h")
list(SORT sources)
set(faults 0)
foreach(source ${sources})
  set(file "${src}/${source}")
  vozodor_floor_of("${source}" floor)
  if(floor STREQUAL "")
    message(NOTICE "src/${source}: in no room of any floor; cmake/floors.cmake gives each folder "
      "of src/ its floor")
    math(EXPR faults "${faults} + 1")
    continue()
  endif()
  file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][^>\"]+[>\"]")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"].*$" "\\1" form "${line}")
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"].*$" "\\2" name "${line}")
    # Where the compiler finds it among our headers: a quoted name beside the source first, then
    # any name from src/, the one include folder of ours.
    get_filename_component(folder "${file}" DIRECTORY)
    set(header "")
    if(form STREQUAL "\"" AND EXISTS "${folder}/${name}")
      get_filename_component(header "${folder}/${name}" ABSOLUTE)
    elseif(EXISTS "${src}/${name}")
      get_filename_component(header "${src}/${name}" ABSOLUTE)
    endif()
    if(header STREQUAL "")
      continue()  # a system header
    endif()
    file(RELATIVE_PATH reached "${src}" "${header}")
    vozodor_floor_of("${reached}" target)
    if(target STREQUAL "")
      continue()  # in no room: named as a source of its own
    endif()
    vozodor_floor_may_include(${floor} ${target} allowed)
    if(NOT allowed)
      line_number("${file}" "${line}" number)
      set(stands_on "")
      foreach(below ${VOZODOR_FLOOR_${floor}_STANDS_ON})
        list(APPEND stands_on "${VOZODOR_FLOOR_${below}_TITLE}")
      endforeach()
      list(JOIN stands_on " and " stands_on)
      if(stands_on STREQUAL "")
        set(stands_on "no other floor")
      else()
        set(stands_on "${stands_on} only")
      endif()
      message(NOTICE "src/${source}:${number}: ${line}: reaches ${VOZODOR_FLOOR_${target}_TITLE} "
        "from ${VOZODOR_FLOOR_${floor}_TITLE}, which stands on ${stands_on}")
      math(EXPR faults "${faults} + 1")
    endif()
  endforeach()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) across the floors (cmake/floors.cmake)")
endif()
if(STAMP)
  file(TOUCH "${STAMP}")
endif()
