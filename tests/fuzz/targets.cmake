# Every fuzz target, listed once: the libFuzzer build (`make fuzz`, which reads this list too),
# and the replay of each target's seed corpus as an ordinary test.
set(VOZODOR_FUZZ_TARGETS parse read_line record session telnet)
# The companion's, where it is built.
set(VOZODOR_CTL_FUZZ_TARGETS import command)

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
