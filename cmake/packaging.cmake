# Installation and the Debian package: the programs, their manuals (compressed, as Debian wants
# them), the completion, the documents, the copyright, the changelog and the lintian overrides;
# then CPack. Included by the root CMakeLists.txt, so paths are the project's own.
# Installation: the program, its man page (compressed, as Debian wants it) and the documents.
include(GNUInstallDirs)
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
# The README's links name docs/file-format.md and docs/img: installed beside it in the same places.
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES docs/file-format.md DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
install(DIRECTORY docs/img DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs OPTIONAL)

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
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(VOZODOR_LINK_STATIC)
  file(READ packaging/lintian-overrides.in VOZODOR_OVERRIDES)
  if(TARGET vozodorctl)
    string(APPEND VOZODOR_OVERRIDES "vozodor: statically-linked-binary [usr/bin/vozodorctl]\n"
      "vozodor: shared-library-lacks-prerequisites [usr/bin/vozodorctl]\n")
  endif()
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/lintian-overrides "${VOZODOR_OVERRIDES}")
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/lintian-overrides
    DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME vozodor)
endif()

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
