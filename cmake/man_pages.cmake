# Man pages tavo(1) and tavo-sim(1), made at build time by Debian's help2man
# from the programs' own --help (and tavo's --version), so they cannot say
# other than the programs do. Installed gzipped, as man and Debian expect,
# with the programs (component tools).
#
# The programs run from their build folder through PATH, so that they name
# themselves "tavo" and not by the build folder's path in the usage line.
# tavo's page gives its subcommands' help too (man-subcommands.sh).
find_program(TAVO_HELP2MAN help2man)
find_program(TAVO_GZIP gzip)
if(NOT TAVO_HELP2MAN OR NOT TAVO_GZIP)
  message(STATUS "help2man or gzip not found: no man pages (apt-get install help2man)")
  return()
endif()

set(TAVO_MAN_DIR ${PROJECT_BINARY_DIR}/man)
file(MAKE_DIRECTORY ${TAVO_MAN_DIR})

# The programs run through PATH (`sh -c` with the program's folder first),
# in a UTF-8 locale (help2man's --locale too, which sets its own) so that
# tavo writes its help's Polish letters as they are and not as question
# marks.
set(TAVO_RUN_FROM_PATH sh -c "PATH=\"$0:$PATH\" LC_ALL=C.UTF-8 exec \"$@\"")

# tavo_man_page(TARGET PROGRAM "WHAT IT IS" [DEPENDS FILE...] [OPTIONS HELP2MAN_OPTION...])
function(tavo_man_page target program summary)
  cmake_parse_arguments(ARG "" "" "DEPENDS;OPTIONS" ${ARGN})
  set(page ${TAVO_MAN_DIR}/${program}.1)
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${TAVO_RUN_FROM_PATH} $<TARGET_FILE_DIR:${target}>
            ${TAVO_HELP2MAN} --no-info --no-discard-stderr --section=1 --locale=C.UTF-8
            "--name=${summary}"
            --output=${page} ${ARG_OPTIONS} ${program}
    COMMAND ${TAVO_GZIP} -9 -n -f ${page}
    DEPENDS ${target} ${ARG_DEPENDS}
    COMMENT "Writing the man page ${program}(1)"
    VERBATIM)
  add_custom_target(${program}-man ALL DEPENDS ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tools)
endfunction()

if(TARGET tavo-cli)
  # tavo's page also gives every subcommand's own help (a receipt file's
  # form, the report's arguments, ...) in a COMMANDS section.
  set(commands ${TAVO_MAN_DIR}/tavo-commands.h2m)
  add_custom_command(OUTPUT ${commands}
    COMMAND ${TAVO_RUN_FROM_PATH} $<TARGET_FILE_DIR:tavo-cli>
            sh ${CMAKE_CURRENT_LIST_DIR}/man-subcommands.sh tavo ${commands}
    DEPENDS tavo-cli ${CMAKE_CURRENT_LIST_DIR}/man-subcommands.sh
    VERBATIM)
  tavo_man_page(tavo-cli tavo "the fiscal printer from the command line"
                DEPENDS ${commands} OPTIONS --include=${commands})
endif()
if(TARGET tavo-sim)
  tavo_man_page(tavo-sim tavo-sim "a virtual fiscal printer for development and tests")
endif()
