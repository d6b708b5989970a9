# Run by CPack on the staged files of the Debian package, before it is made: adds what Debian
# asks of every package and a plain cmake --install has no use for.
#
#   usr/share/doc/halvren/copyright      packaging/copyright (machine-readable format)
#   usr/share/doc/halvren/changelog.gz   made from the releases in data/halvren.metainfo.xml
#   usr/share/man/man*/*.gz              the man pages, compressed with gzip -9n
#   usr/bin/*                            without the .comment and .note sections that a plain
#                                        strip leaves, as dh_strip does
#   and every directory 0755, every file 0644 but the programs, as dh_fixperms leaves them

set(source ${CPACK_HALVREN_SOURCE_DIR})
set(root ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
set(doc ${root}/share/doc/${CPACK_PACKAGE_NAME})

function(halvren_run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result ERROR_VARIABLE error)
  if(NOT result EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${command} failed (${result}): ${error}")
  endif()
endfunction()

find_program(HALVREN_PYTHON python3)
if(NOT HALVREN_PYTHON)
  message(FATAL_ERROR "python3 is needed to write the package's changelog (scripts/bootstrap installs it)")
endif()
file(MAKE_DIRECTORY ${doc})
execute_process(COMMAND ${HALVREN_PYTHON} ${source}/packaging/changelog.py
    ${source}/data/halvren.metainfo.xml ${CPACK_PACKAGE_NAME} ${CPACK_PACKAGE_VERSION}
    ${CPACK_DEBIAN_PACKAGE_MAINTAINER}
  OUTPUT_FILE ${doc}/changelog RESULT_VARIABLE result ERROR_VARIABLE error)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${error}")
endif()
halvren_run(gzip -9nf ${doc}/changelog)
file(COPY_FILE ${source}/packaging/copyright ${doc}/copyright)

file(GLOB_RECURSE pages ${root}/share/man/*)
list(FILTER pages EXCLUDE REGEX "\\.gz$")
foreach(page IN LISTS pages)
  halvren_run(gzip -9nf ${page})
endforeach()

file(GLOB programs ${root}/bin/*)
foreach(program IN LISTS programs)
  halvren_run(${CPACK_HALVREN_STRIP} --remove-section=.comment --remove-section=.note ${program})
endforeach()

# Whatever the umask of whoever runs CPack.
file(GLOB_RECURSE entries LIST_DIRECTORIES true ${CPACK_TEMPORARY_DIRECTORY}/*)
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY ${entry} OR entry MATCHES "^${root}/bin/")
    file(CHMOD ${entry} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
      WORLD_READ WORLD_EXECUTE)
  else()
    file(CHMOD ${entry} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endif()
endforeach()
