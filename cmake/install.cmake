# What `cmake --install` puts under the prefix, in three parts (install
# components) that the Linux packages follow:
#   runtime      lib/libtavo.so.1 and the file it links to (Linux);
#                bin/tavo.dll (Windows)
#   development  include/tavo.h; lib/libtavo.so and lib/libtavo.a (Linux);
#                libtavo.dll.a for MinGW, tavo.lib for MSVC and the tavo.def
#                it is made from (Windows); lib/cmake/tavo/ for
#                find_package(tavo CONFIG); lib/pkgconfig/tavo.pc; the
#                README, the licence, the change log, docs/ and the examples
#                (share/doc/tavo on Linux, the top of the Windows archive)
#   tools        bin/tavo, the command-line tool, and bin/tavo-sim, the
#                virtual printer, with their man pages (share/man/man1) and
#                the virtual printer's README
# The installed programs find the library by a run path relative to their
# own folder ($ORIGIN/../lib), so the tree works from any prefix and after
# it is moved. Packages: cmake/packages.cmake.
include(CMakePackageConfigHelpers)

set(TAVO_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/tavo)
if(WIN32)
  set(TAVO_DOC_DIR .)
else()
  set(TAVO_DOC_DIR ${CMAKE_INSTALL_DOCDIR})
endif()

install(TARGETS tavo EXPORT tavoTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
if(TARGET tavo_static)
  install(TARGETS tavo_static EXPORT tavoTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
  # `--strip` and the packages strip programs and shared libraries only;
  # the static library keeps its symbols and loses its debug information.
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-debug
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:tavo_static>\")
    endif()" COMPONENT development)
  set(TAVO_EXPORTS_STATIC ON)
else()
  set(TAVO_EXPORTS_STATIC OFF)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/include/tavo.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  COMPONENT development)
if(WIN32)
  # For MSVC callers: the import library, and the exports with their
  # stdcall argument sizes it is made from.
  install(FILES ${PROJECT_SOURCE_DIR}/api/tavo.def DESTINATION ${CMAKE_INSTALL_LIBDIR}
    COMPONENT development)
  if(TAVO_LLVM_DLLTOOL)
    install(FILES $<TARGET_LINKER_FILE_DIR:tavo>/tavo.lib DESTINATION ${CMAKE_INSTALL_LIBDIR}
      COMPONENT development)
  endif()
endif()

# The command-line tool and the virtual printer, when the build has them.
# Without a run path a program installed anywhere but a system prefix
# (whose libraries ldconfig has listed) would not find libtavo.so.1.
file(RELATIVE_PATH TAVO_BIN_TO_LIB ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
foreach(program tavo-cli tavo-sim)
  if(TARGET ${program})
    if(NOT WIN32)
      set_target_properties(${program} PROPERTIES INSTALL_RPATH "$ORIGIN/${TAVO_BIN_TO_LIB}")
    endif()
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tools)
  endif()
endforeach()
option(TAVO_MAN_PAGES "Make and install the man pages tavo(1) and tavo-sim(1) (needs help2man)"
       ${TAVO_TOP_LEVEL})
# The pages are made by running the programs, which a cross build or one
# with sanitizers is not made to do at build time.
if(TAVO_MAN_PAGES AND NOT CMAKE_CROSSCOMPILING AND NOT WIN32 AND NOT TAVO_SANITIZE
   AND NOT TAVO_TSAN AND NOT TAVO_FUZZ)
  include(${CMAKE_CURRENT_LIST_DIR}/man_pages.cmake)
endif()

# find_package(tavo CONFIG) gives tavo::tavo (and tavo::tavo_static where
# the build has it); any 1.x is accepted, since the calling interface only
# grows.
install(EXPORT tavoTargets NAMESPACE tavo:: DESTINATION ${TAVO_CMAKE_DIR} COMPONENT development)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/tavoConfig.cmake.in
  ${PROJECT_BINARY_DIR}/tavoConfig.cmake INSTALL_DESTINATION ${TAVO_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/tavoConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/tavoConfig.cmake ${PROJECT_BINARY_DIR}/tavoConfigVersion.cmake
  DESTINATION ${TAVO_CMAKE_DIR} COMPONENT development)

# tavo.pc finds its prefix from its own folder, so the tree works wherever
# it is installed or unpacked (cmake --install --prefix, the archive).
file(RELATIVE_PATH TAVO_PC_TO_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" TAVO_PC_TO_PREFIX "${TAVO_PC_TO_PREFIX}")
foreach(kind LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${kind}}")
    set(TAVO_PC_${kind} "${CMAKE_INSTALL_${kind}}")
  else()
    set(TAVO_PC_${kind} "\${prefix}/${CMAKE_INSTALL_${kind}}")
  endif()
endforeach()
# What libtavo.a needs beside it (pkg-config --static).
if(TAVO_EXPORTS_STATIC)
  set(TAVO_PC_LIBS_PRIVATE "-lstdc++ -lm -pthread")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/tavo.pc.in ${PROJECT_BINARY_DIR}/tavo.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/tavo.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
  COMPONENT development)

file(GLOB TAVO_EXAMPLE_SOURCES ${PROJECT_SOURCE_DIR}/examples/*.c)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
              ${PROJECT_SOURCE_DIR}/CHANGELOG.md
  DESTINATION ${TAVO_DOC_DIR} COMPONENT development)
# Every page of docs/, so that the README's links hold in the installed tree.
file(GLOB TAVO_DOC_PAGES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.md)
install(FILES ${TAVO_DOC_PAGES} DESTINATION ${TAVO_DOC_DIR}/docs COMPONENT development)
install(FILES ${TAVO_EXAMPLE_SOURCES} DESTINATION ${TAVO_DOC_DIR}/examples COMPONENT development)
if(TARGET tavo-sim)
  install(FILES ${PROJECT_SOURCE_DIR}/sim/README.md ${PROJECT_SOURCE_DIR}/sim/web-page.png
          DESTINATION ${TAVO_DOC_DIR}/sim COMPONENT tools)
endif()

if(TAVO_TOP_LEVEL)
  include(${CMAKE_CURRENT_LIST_DIR}/packages.cmake)
endif()
