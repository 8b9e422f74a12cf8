# Man pages tavo(1) and tavo-sim(1), made at build time by Debian's help2man
# from the programs' own --help (and tavo's --version), so they cannot say
# other than the programs do. Installed gzipped, as man and Debian expect,
# with the programs (component tools).
#
# The programs run from their build folder through PATH, so that they name
# themselves "tavo" and not by the build folder's path in the usage line.
find_program(TAVO_HELP2MAN help2man)
find_program(TAVO_GZIP gzip)
if(NOT TAVO_HELP2MAN OR NOT TAVO_GZIP)
  message(STATUS "help2man or gzip not found: no man pages (apt-get install help2man)")
  return()
endif()

set(TAVO_MAN_DIR ${PROJECT_BINARY_DIR}/man)
file(MAKE_DIRECTORY ${TAVO_MAN_DIR})

# tavo_man_page(TARGET PROGRAM "WHAT IT IS" [HELP2MAN OPTIONS...])
function(tavo_man_page target program summary)
  set(page ${TAVO_MAN_DIR}/${program}.1)
  add_custom_command(OUTPUT ${page}.gz
    COMMAND sh -c "PATH=\"$0:$PATH\" exec \"$@\"" $<TARGET_FILE_DIR:${target}>
            ${TAVO_HELP2MAN} --no-info --no-discard-stderr --section=1 "--name=${summary}"
            --output=${page} ${ARGN} ${program}
    COMMAND ${TAVO_GZIP} -9 -n -f ${page}
    DEPENDS ${target}
    COMMENT "Writing the man page ${program}(1)"
    VERBATIM)
  add_custom_target(${program}-man ALL DEPENDS ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tools)
endfunction()

if(TARGET tavo-cli)
  tavo_man_page(tavo-cli tavo "the fiscal printer from the command line")
endif()
if(TARGET tavo-sim)
  # tavo-sim has no --version; it is the project's.
  tavo_man_page(tavo-sim tavo-sim "a virtual fiscal printer for development and tests"
                --version-string=${PROJECT_VERSION})
endif()
