# The packages of a top-level build, made by its `package` target (CPack)
# from what cmake/install.cmake installs, stripped of debug information:
#   Windows  tavo-VERSION-win32.zip, the whole install tree
#   Linux    three Debian packages, one per install component, named as
#            Debian names a shared library's packages:
#              libtavo1     the runtime library (SONAME libtavo.so.1)
#              libtavo-dev  header, libtavo.so, libtavo.a, CMake package,
#                           tavo.pc, documents and examples
#              tavo-tools   tavo and tavo-sim with their man pages
#            and tavo-VERSION-linux-ARCH.tar.gz, the whole install tree
set(CPACK_PACKAGE_NAME tavo)
set(CPACK_PACKAGE_VENDOR "the tavo developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Driver library for a Polish online fiscal printer")
  set(CPACK_PACKAGE_FILE_NAME tavo-${PROJECT_VERSION}-win32)
  include(CPack)
  return()
endif()

# Debian's packages go into /usr, with the library in Debian's folder for
# the architecture (lib/x86_64-linux-gnu), which GNUInstallDirs gives a
# build for the prefix /usr; any other prefix gets the archive only.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(CPACK_GENERATOR DEB TGZ)
else()
  set(CPACK_GENERATOR TGZ)
  message(STATUS "Debian packages: configure with -DCMAKE_INSTALL_PREFIX=/usr")
endif()
string(TOLOWER "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}" TAVO_PACKAGE_SYSTEM)
set(CPACK_PACKAGE_FILE_NAME tavo-${PROJECT_VERSION}-${TAVO_PACKAGE_SYSTEM})
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime development tools)

# The Debian packages: /usr, the packages' own names and sections, their
# dependencies on each other at exactly this version and, from
# dpkg-shlibdeps, on the system's libraries (C and C++ runtime).
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
# Whoever publishes the packages names themselves here, with an address
# that answers; the default's domain is one reserved for none.
set(TAVO_PACKAGE_MAINTAINER "the tavo developers <tavo@packages.invalid>" CACHE STRING
    "The Maintainer of the Debian packages: NAME <ADDRESS>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TAVO_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libtavo1's shlibs file: a program built against it depends on libtavo1
# of at least this version.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# tavo-tools' programs need libtavo.so.1, which is in libtavo1: the build's
# copy lets dpkg-shlibdeps read it, the dependency comes from the
# components' own.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libtavo1)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
# dpkg's ldconfig trigger refreshes the loader's cache once the library is
# unpacked or removed.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/debian/triggers)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION
  "driver library for a Polish online fiscal printer
libtavo.so.1 lets a point-of-sale program drive the printer over a serial
line or TCP/IP: receipts and invoices with their amounts checked, reports,
cash, logos, electronic documents and the printer's status and errors,
with a communication log of every byte exchanged.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libtavo-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS runtime)
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
  "development files of the tavo fiscal printer driver
The header tavo.h (C99 and C++), the link libtavo.so, the static library
libtavo.a, the CMake package (find_package(tavo), targets tavo::tavo and
tavo::tavo_static) and tavo.pc for pkg-config, with the documentation and
the example programs.")

set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME tavo-tools)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION utils)
set(CPACK_COMPONENT_TOOLS_DEPENDS runtime)
set(CPACK_DEBIAN_TOOLS_DESCRIPTION
  "command-line tool and virtual printer for the tavo fiscal printer driver
tavo drives the printer from the command line through libtavo.so.1: status,
versions, totals, receipts from a JSON file, reports, cash, logos,
electronic documents, frames of one's own, and explains communication logs.
tavo-sim is a virtual printer on a TCP port or a pseudo-terminal, with fault
injection and a control channel, for development and tests.")

# Debian wants the copyright and a change log in every package's own
# folder of share/doc; lintian reads what a package says of its tags that
# do not apply. They go into the Debian packages only (EXCLUDE_FROM_ALL
# keeps them out of `cmake --install` and the archive).
file(READ ${PROJECT_SOURCE_DIR}/LICENSE TAVO_LICENSE_TEXT)
string(REGEX REPLACE "^MIT License\n\n" "" TAVO_LICENSE_TEXT "${TAVO_LICENSE_TEXT}")
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" TAVO_COPYRIGHT_LINE "${TAVO_LICENSE_TEXT}")
set(TAVO_COPYRIGHT_HOLDER "${CMAKE_MATCH_1}")
string(REGEX REPLACE "Copyright \\(c\\) [^\n]*\n\n" "" TAVO_LICENSE_TEXT "${TAVO_LICENSE_TEXT}")
string(STRIP "${TAVO_LICENSE_TEXT}" TAVO_LICENSE_TEXT)
string(REGEX REPLACE "\n\n" "\n.\n" TAVO_LICENSE_TEXT "${TAVO_LICENSE_TEXT}")
string(REGEX REPLACE "\n" "\n " TAVO_LICENSE_TEXT "${TAVO_LICENSE_TEXT}")
set(TAVO_DEBIAN_DIR ${PROJECT_BINARY_DIR}/debian)
# The change log's date: the build's, or SOURCE_DATE_EPOCH's when it is set.
string(TIMESTAMP TAVO_DEBIAN_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
foreach(component runtime development tools)
  string(TOUPPER ${component} upper)
  set(package ${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
  set(TAVO_DEBIAN_PACKAGE ${package})
  configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/copyright.in ${TAVO_DEBIAN_DIR}/${package}/copyright
                 @ONLY)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in ${TAVO_DEBIAN_DIR}/${package}/changelog.Debian
                 @ONLY)
  execute_process(COMMAND gzip -9 -n -f ${TAVO_DEBIAN_DIR}/${package}/changelog.Debian
                  RESULT_VARIABLE gzip_status)
  if(NOT gzip_status EQUAL 0)
    message(FATAL_ERROR "gzip failed on ${TAVO_DEBIAN_DIR}/${package}/changelog.Debian")
  endif()
  install(FILES ${TAVO_DEBIAN_DIR}/${package}/copyright ${TAVO_DEBIAN_DIR}/${package}/changelog.Debian.gz
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component} EXCLUDE_FROM_ALL)
  set(overrides ${TAVO_DEBIAN_DIR}/${package}/lintian-overrides)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/lintian-overrides.in ${overrides} @ONLY)
  if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/debian/${package}.lintian-overrides)
    file(READ ${CMAKE_CURRENT_LIST_DIR}/debian/${package}.lintian-overrides own)
    file(APPEND ${overrides} "${own}")
  endif()
  install(FILES ${overrides} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
    RENAME ${package} COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()

include(CPack)
