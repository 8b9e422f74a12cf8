# What `cmake --install` puts under the prefix:
#   bin/      tavo.dll (Windows), tavo-sim (Linux), the command-line tool
#   lib/      libtavo.so.1 and its links (Linux) or libtavo.dll.a (MinGW),
#             cmake/tavo/ for find_package(tavo CONFIG) and
#             pkgconfig/tavo.pc
#   include/  tavo.h
# and the README, the licence, the change log and the examples: in
# share/doc/tavo on Linux, at the top of the tree on Windows.
include(CMakePackageConfigHelpers)

set(TAVO_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/tavo)
if(WIN32)
  set(TAVO_DOC_DIR .)
else()
  set(TAVO_DOC_DIR ${CMAKE_INSTALL_DOCDIR})
endif()

install(TARGETS tavo EXPORT tavoTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/tavo.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
if(TARGET tavo-sim)
  install(TARGETS tavo-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
# The command-line tool, when the build has it.
if(TARGET tavo-cli)
  install(TARGETS tavo-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# find_package(tavo CONFIG) gives tavo::tavo; any 1.x is accepted, since
# the calling interface only grows.
install(EXPORT tavoTargets NAMESPACE tavo:: DESTINATION ${TAVO_CMAKE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/tavoConfig.cmake.in
  ${PROJECT_BINARY_DIR}/tavoConfig.cmake INSTALL_DESTINATION ${TAVO_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/tavoConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/tavoConfig.cmake ${PROJECT_BINARY_DIR}/tavoConfigVersion.cmake
  DESTINATION ${TAVO_CMAKE_DIR})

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
configure_file(${CMAKE_CURRENT_LIST_DIR}/tavo.pc.in ${PROJECT_BINARY_DIR}/tavo.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/tavo.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

file(GLOB TAVO_EXAMPLE_SOURCES ${PROJECT_SOURCE_DIR}/examples/*.c)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
              ${PROJECT_SOURCE_DIR}/CHANGELOG.md
  DESTINATION ${TAVO_DOC_DIR})
install(FILES ${TAVO_EXAMPLE_SOURCES} DESTINATION ${TAVO_DOC_DIR}/examples)
if(TARGET tavo-sim)
  install(FILES ${PROJECT_SOURCE_DIR}/sim/README.md DESTINATION ${TAVO_DOC_DIR}/sim)
endif()
