# The Debian package, built by scripts/package.sh with -DVARNEL_DEBIAN_PACKAGE=ON: installs to
# /usr, stripped, its debug symbols in a -dbgsym package of their own, its library dependencies
# worked out by dpkg-shlibdeps.
set(VARNEL_MAINTAINER "Varnel maintainers <maintainers@varnel.example>")

# Debian wants both beside every package's files; a package built from its own sources has a
# plain changelog.
string(TIMESTAMP built "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE ${CMAKE_BINARY_DIR}/changelog
    "varnel (${PROJECT_VERSION}) unstable; urgency=medium\n\n"
    "  * Built from the project's sources.\n\n"
    " -- ${VARNEL_MAINTAINER}  ${built}\n")
execute_process(COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/changelog COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${CMAKE_BINARY_DIR}/changelog.gz ${PROJECT_SOURCE_DIR}/packaging/copyright
    ${PROJECT_SOURCE_DIR}/packaging/README.Debian DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME varnel)
set(CPACK_PACKAGE_CONTACT "${VARNEL_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "console for emergency lamps that report by SMS")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Supervisory console for battery-backed emergency lamps that report by SMS\n"
    "through a GSM modem controller on a serial line. It keeps a logbook of every\n"
    "event, tests every lamp by a call every three days and shows the lamps with\n"
    "communication or battery problems. It runs as a watched systemd user service\n"
    "or from the desktop's autostart.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Strips the programs of the main package and keeps their symbols in varnel-dbgsym (which
# CPACK_STRIP_FILES would prevent: it strips before the symbols are taken).
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
# The windows need a platform plugin, which no library of the program links.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
include(CPack)
