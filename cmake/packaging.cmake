# Installation and the Debian package: the programs, their manuals (compressed, as Debian wants
# them), the completions, the documents and the examples, in the component `vozodor`, which is
# what `make install` installs; the copyright, the changelog and the lintian overrides, which
# belong to the package alone, in the component `debian`; then CPack, which packages both.
# Included by the root CMakeLists.txt, so paths are the project's own.
include(GNUInstallDirs)
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME vozodor)
# Files 0644 and programs 0755 whatever the umask: install() gives files their modes itself. The
# folders it makes take the umask, so the package's are made 0755 before it is packed (and
# `make install` installs under umask 022).
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/packaging/folder-modes.cmake)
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
  # cannot run its companion, and installs nothing of it.
  if(NOT CMAKE_CROSSCOMPILING)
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

# The package. Its maintainer is the project's, the same on every machine whoever builds it; the
# project keeps no mailbox, so the address is in the reserved .invalid domain, which says so.
# Whoever publishes a package names themselves as VOZODOR_MAINTAINER="Name <address>": in the
# environment, for that build only, or as -DVOZODOR_MAINTAINER=, kept in the build folder.
set(VOZODOR_DEFAULT_MAINTAINER "The vozodor developers <maintainers@vozodor.invalid>")
set(VOZODOR_MAINTAINER "${VOZODOR_DEFAULT_MAINTAINER}" CACHE STRING
  "The Debian package's maintainer, as \"Name <address>\"")
if("${VOZODOR_MAINTAINER}" STREQUAL "")
  set_property(CACHE VOZODOR_MAINTAINER PROPERTY VALUE "${VOZODOR_DEFAULT_MAINTAINER}")
endif()
if(NOT "$ENV{VOZODOR_MAINTAINER}" STREQUAL "")
  set(VOZODOR_MAINTAINER "$ENV{VOZODOR_MAINTAINER}")
endif()
if(NOT VOZODOR_MAINTAINER MATCHES "^[^<>]*[^<> ] <[^<>@ ]+@[^<>@ ]+>$")
  message(FATAL_ERROR "VOZODOR_MAINTAINER is \"${VOZODOR_MAINTAINER}\": the package's maintainer "
    "is a name and an address, as VOZODOR_MAINTAINER=\"Name <address>\" (in the environment or "
    "as -DVOZODOR_MAINTAINER=)")
endif()

# The package's documents: the copyright from the licence, the changelog, and the reason why the
# binaries are static.
configure_file(packaging/copyright.in ${CMAKE_CURRENT_BINARY_DIR}/copyright COPYONLY)
configure_file(packaging/changelog.in ${CMAKE_CURRENT_BINARY_DIR}/changelog @ONLY)
vozodor_gzip(vozodor_changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog
  ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian)
# The lintian overrides, each with its reason: the editor's own spelling in one screen text, and
# for static programs what lintian makes of a static PIE.
file(READ packaging/lintian-overrides.in VOZODOR_OVERRIDES)
if(VOZODOR_LINK_STATIC)
  file(READ packaging/lintian-overrides-static.in VOZODOR_STATIC_OVERRIDES)
  string(APPEND VOZODOR_OVERRIDES "${VOZODOR_STATIC_OVERRIDES}")
  if(TARGET vozodorctl)
    string(APPEND VOZODOR_OVERRIDES "vozodor: shared-library-lacks-prerequisites [usr/bin/vozodorctl]\n")
  endif()
endif()
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/lintian-overrides "${VOZODOR_OVERRIDES}")
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME vozodor COMPONENT debian)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vozodor)
set(CPACK_PACKAGE_VENDOR "The vozodor developers")
set(CPACK_PACKAGE_CONTACT "${VOZODOR_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VOZODOR_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configuration editor of the ZUNO bulletin generator")
set(CPACK_PACKAGE_DESCRIPTION "vozodor is an interactive text-mode editor for the 1206-byte configuration
file of ZUNO, the bulletin generator that ranks the most active users of a
BBBS bulletin board.")
if(TARGET vozodorctl)
  string(APPEND CPACK_PACKAGE_DESCRIPTION " vozodorctl shows, checks, exports, imports and
changes the same file from scripts, under the editor's rules and lock.")
endif()
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
if(NOT VOZODOR_LINK_STATIC)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)
