# Installation: the programs, their manuals (compressed, as Debian wants them), the completions,
# the documents and the examples, in the component `vozodor`, which is what `make install`
# installs and what the Debian package (debian/, `make package`) holds. Included by the root
# CMakeLists.txt, so paths are the project's own.
include(GNUInstallDirs)
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME vozodor)
# Files 0644 and programs 0755 whatever the umask: install() gives files their modes itself. The
# folders it makes take the umask: `make install` installs under umask 022, and the package's
# are set by dh_fixperms.
# The package and the installation hold both programs or nothing: without nlohmann-json3-dev
# only the editor is built (enough for `make run`), and installing it alone would be a silent
# half. The check comes before every other install rule.
if(NOT TARGET vozodorctl)
  install(CODE "message(FATAL_ERROR \"vozodorctl cannot be built here: Debian's nlohmann-json3-dev \
is missing (apt-get install nlohmann-json3-dev, or make deps), so nothing is installed or packaged\")")
endif()
# A file compressed as Debian wants it (gzip -9n), made at build time into the build folder.
function(vozodor_gzip target source output)
  add_custom_command(OUTPUT ${output} COMMAND gzip -9n -c ${source} > ${output} DEPENDS ${source})
  add_custom_target(${target} ALL DEPENDS ${output})
endfunction()

vozodor_gzip(vozodor_man ${CMAKE_CURRENT_SOURCE_DIR}/docs/vozodor.1
  ${CMAKE_CURRENT_BINARY_DIR}/vozodor.1.gz)
install(TARGETS vozodor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/vozodor.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES docs/vozodor.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
  RENAME vozodor)
if(TARGET vozodorctl)
  vozodor_gzip(vozodorctl_man ${CMAKE_CURRENT_SOURCE_DIR}/docs/vozodorctl.1
    ${CMAKE_CURRENT_BINARY_DIR}/vozodorctl.1.gz)
  install(TARGETS vozodorctl RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/vozodorctl.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES docs/vozodorctl.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
    RENAME vozodorctl)
  # The document's JSON Schema, which the companion writes from its own table; a cross build
  # runs it through its emulator (cmake/linux-cross.cmake), and without one installs nothing of
  # it.
  if(NOT CMAKE_CROSSCOMPILING OR CMAKE_CROSSCOMPILING_EMULATOR)
    set(VOZODOR_SCHEMA ${CMAKE_CURRENT_BINARY_DIR}/zuno-config.schema.json)
    add_custom_command(OUTPUT ${VOZODOR_SCHEMA} COMMAND vozodorctl schema > ${VOZODOR_SCHEMA}
      DEPENDS vozodorctl)
    add_custom_target(vozodorctl_schema ALL DEPENDS ${VOZODOR_SCHEMA})
    install(FILES ${VOZODOR_SCHEMA} DESTINATION ${CMAKE_INSTALL_DATADIR}/vozodor)
  endif()
endif()
# A stripped program also loses the compiler's notes (.comment), as Debian's own strip does.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program vozodor vozodorctl)
      set(path \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\")
      if(EXISTS \"\${path}\")
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment \"\${path}\"
          COMMAND_ERROR_IS_FATAL ANY)
      endif()
    endforeach()
  endif()")
# The README (the users' one: the developers' guide stays in the source tree) and what its links
# name, docs/file-format.md and docs/img, beside it in the same places; the examples it points to.
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES docs/file-format.md DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
install(DIRECTORY docs/img DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs OPTIONAL)
install(FILES docs/examples/zuno-playbook.yml docs/examples/template.json
  docs/examples/gitattributes DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
