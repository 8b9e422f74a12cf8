# What `cmake --install` puts under the prefix and, in the Windows build,
# what the `package` target packs into tavo-VERSION-win32.zip:
#   bin/      tavo.dll (Windows), tavo-sim (Linux), the command-line tool
#   lib/      libtavo.so.1 and its links (Linux); libtavo.dll.a for MinGW,
#             tavo.lib for MSVC and the tavo.def it is made from (Windows);
#             cmake/tavo/ for find_package(tavo CONFIG); pkgconfig/tavo.pc
#   include/  tavo.h
# and the README, the licence, the change log, the code reference and the
# examples: in share/doc/tavo on Linux, at the top of the Windows archive.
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
if(WIN32)
  # For MSVC callers: the import library, and the exports with their
  # stdcall argument sizes it is made from.
  install(FILES ${PROJECT_SOURCE_DIR}/api/tavo.def DESTINATION ${CMAKE_INSTALL_LIBDIR})
  if(TAVO_LLVM_DLLTOOL)
    install(FILES $<TARGET_LINKER_FILE_DIR:tavo>/tavo.lib DESTINATION ${CMAKE_INSTALL_LIBDIR})
  endif()
endif()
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
install(FILES ${PROJECT_SOURCE_DIR}/docs/codes.md DESTINATION ${TAVO_DOC_DIR}/docs)
install(FILES ${TAVO_EXAMPLE_SOURCES} DESTINATION ${TAVO_DOC_DIR}/examples)
if(TARGET tavo-sim)
  install(FILES ${PROJECT_SOURCE_DIR}/sim/README.md DESTINATION ${TAVO_DOC_DIR}/sim)
endif()

# The Windows archive, made by the `package` target (CPack) of the
# top-level MinGW build.
if(WIN32 AND TAVO_TOP_LEVEL)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_NAME tavo)
  set(CPACK_PACKAGE_VENDOR tavo)
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Driver library for a Polish online fiscal printer")
  set(CPACK_PACKAGE_FILE_NAME tavo-${PROJECT_VERSION}-win32)
  set(CPACK_STRIP_FILES ON)
  include(CPack)
endif()
