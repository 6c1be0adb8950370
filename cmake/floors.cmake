# The floors of the house, from the ground up, and the rooms on each: a room is a folder of src/,
# or, where one folder holds rooms of two floors, the files whose names begin alike. A source is
# in the room of the longest name it begins with. Each floor is one library, and its sources
# include the headers of their own floor and of the floors it stands on, never of another:
# cmake/check_floors.cmake reads every #include line against this table as the build's first step,
# and vozodor_on_floor() checks each library's sources against it.
set(VOZODOR_FLOORS platform model editor companion)

set(VOZODOR_FLOOR_platform_TITLE "the platform")
set(VOZODOR_FLOOR_platform_ROOMS io/ text/)
set(VOZODOR_FLOOR_platform_STANDS_ON)

# The palette's data is the model's; the colour editor beside it is the editor's.
set(VOZODOR_FLOOR_model_TITLE "the model")
set(VOZODOR_FLOOR_model_ROOMS record/ settings/ colour/palette.)
set(VOZODOR_FLOOR_model_STANDS_ON platform)

set(VOZODOR_FLOOR_editor_TITLE "the editor")
set(VOZODOR_FLOOR_editor_ROOMS console/ editors/ colour/ app/)
set(VOZODOR_FLOOR_editor_STANDS_ON model platform)

# The companion stands beside the editor, not on it.
set(VOZODOR_FLOOR_companion_TITLE "the companion")
set(VOZODOR_FLOOR_companion_ROOMS ctl/)
set(VOZODOR_FLOOR_companion_STANDS_ON model platform)

# Sets OUT to the floor of PATH, a path inside src/ ("ctl/main.cpp"); empty when no room holds it.
function(vozodor_floor_of path out)
  set(found "")
  set(longest 0)
  foreach(floor ${VOZODOR_FLOORS})
    foreach(room ${VOZODOR_FLOOR_${floor}_ROOMS})
      string(LENGTH "${room}" length)
      string(FIND "${path}" "${room}" at)
      if(at EQUAL 0 AND length GREATER longest)
        set(found ${floor})
        set(longest ${length})
      endif()
    endforeach()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# Sets OUT to TRUE when a source of FLOOR may include a header of floor TARGET.
function(vozodor_floor_may_include floor target out)
  set(${out} FALSE PARENT_SCOPE)
  if(target STREQUAL floor OR target IN_LIST VOZODOR_FLOOR_${floor}_STANDS_ON)
    set(${out} TRUE PARENT_SCOPE)
  endif()
endfunction()
