# The fuzz targets, from their one list in targets.mk, which the Makefile includes: the libFuzzer
# build and the replay of each target's seed corpus as an ordinary test. A line this does not
# read as a whole list (one wrapped, say) stops the configuration.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/targets.mk vozodor_target_lines)
foreach(line ${vozodor_target_lines})
  if(line MATCHES "^#" OR line STREQUAL "")
    continue()
  endif()
  if(NOT line MATCHES "^(VOZODOR_(CTL_)?FUZZ_TARGETS) = ([a-z_]+( [a-z_]+)*)$")
    message(FATAL_ERROR "tests/fuzz/targets.mk: \"${line}\" is not a list on one line")
  endif()
  string(REPLACE " " ";" ${CMAKE_MATCH_1} "${CMAKE_MATCH_3}")
endforeach()
if(NOT VOZODOR_FUZZ_TARGETS OR NOT VOZODOR_CTL_FUZZ_TARGETS)
  message(FATAL_ERROR "tests/fuzz/targets.mk lists no targets")
endif()

# What each target drives: the number readers of the model, the telnet filter of the editor's
# console, the document of the companion; the others drive the editor or the companion through
# the test doubles.
set(VOZODOR_FUZZ_LINKS_parse vozodor_model)
set(VOZODOR_FUZZ_LINKS_read_line vozodor_test_support)
set(VOZODOR_FUZZ_LINKS_record vozodor_test_support)
set(VOZODOR_FUZZ_LINKS_session vozodor_test_support)
set(VOZODOR_FUZZ_LINKS_telnet vozodor_editor)
set(VOZODOR_FUZZ_LINKS_import vozodorctl_core)
set(VOZODOR_FUZZ_LINKS_command vozodorctl_core vozodor_test_support)

# Adds the executable NAME from the target's source, linked with what it drives.
function(vozodor_fuzz_executable target name)
  add_executable(${name} ${PROJECT_SOURCE_DIR}/tests/fuzz/${target}_fuzz.cpp ${ARGN})
  target_link_libraries(${name} PRIVATE ${VOZODOR_FUZZ_LINKS_${target}})
endfunction()

# The targets that this build has.
set(VOZODOR_BUILT_FUZZ_TARGETS ${VOZODOR_FUZZ_TARGETS})
if(TARGET vozodorctl_core)
  list(APPEND VOZODOR_BUILT_FUZZ_TARGETS ${VOZODOR_CTL_FUZZ_TARGETS})
endif()
