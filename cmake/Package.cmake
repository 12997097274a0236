# cpack -G DEB: verdimo_VERSION_ARCH.deb, the installed tree under /usr, its dependencies named
# by dpkg-shlibdeps from the libraries the programs load, and the font the PDF printer target
# draws with. No maintainer scripts: nothing touches a data directory, so removing the package
# leaves every office's files as they are.
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Verdimo maintainers <maintainers@users.noreply.c-seed-72033da4.example>")

# What Debian asks beside the files, installed by cmake --install too: the copyright, and a
# changelog whose one entry is this version, dated by SOURCE_DATE_EPOCH when that is set.
string(TIMESTAMP VERDIMO_RELEASE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${CMAKE_SOURCE_DIR}/cmake/debian/changelog.in ${CMAKE_BINARY_DIR}/doc/changelog @ONLY)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/doc/changelog.gz
  COMMAND gzip -9nkf ${CMAKE_BINARY_DIR}/doc/changelog
  DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog
  VERBATIM)
add_custom_target(changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog.gz)
install(FILES ${CMAKE_SOURCE_DIR}/cmake/debian/copyright ${CMAKE_BINARY_DIR}/doc/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/verdimo)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME verdimo)
set(CPACK_PACKAGE_VENDOR "The Verdimo Authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "practice management for a small accounting and tax office")
set(CPACK_PACKAGE_DESCRIPTION "\
Verdimo keeps an office's clients, its employees and their billing rates, the
tax returns in work with their status codes, the time spent on each return and
the invoices that bill that time, in a full-screen terminal program worked with
the keyboard or the mouse. Invoices print on an ESC/P printer or as PDF files;
a report program lists and exports the records, and a rebuild utility compacts
the record files.
.
verdimo-init prepares an office's data directory (--demo fills it with a demo
office); TALY15 is then started in it.")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-dejavu-core)
include(CPack)
