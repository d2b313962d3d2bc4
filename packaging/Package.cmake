# The Debian package, made from an already built tree with `cpack -G DEB` in the build folder:
# quizloom_<version>_<arch>.deb. The version is the project's; the libraries the programs are
# linked with are found by dpkg-shlibdeps.
set(QUIZLOOM_PACKAGE_MAINTAINER "The Quizloom developers <quizloom@users.noreply.github.com>"
    CACHE STRING "Maintainer of the Debian package (name <address>)")

# The package's own documents in /usr/share/doc/quizloom: the copyright, the changelog and the README.
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  COMMAND gzip -9nc ${CMAKE_BINARY_DIR}/packaging/changelog > ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog
  COMMENT "Compressing the package's changelog")
add_custom_target(package_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
              ${PROJECT_SOURCE_DIR}/README.md
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/quizloom)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quizloom)
set(CPACK_PACKAGE_VENDOR "${QUIZLOOM_MAKER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUIZLOOM_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${QUIZLOOM_WEB_ADDRESS}")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Qt, SQLite, libzip and libjpeg-turbo, as the programs are linked with them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded by Qt, not linked: the platform plugins that show the window, the image plugin that
# draws the window's SVG icon.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6svg6")
# libpq is loaded only when a bank on a server is opened or set up; the fonts stand in for the
# ones question pictures, decks and test sheets name; Qt's own translations give its standard
# buttons and file dialogs the language of Quizloom's windows.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "libpq5, fonts-crosextra-carlito, fonts-liberation, fonts-dejavu-core, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libreoffice-impress")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "question bank and slide builder for teachers")
set(CPACK_PACKAGE_DESCRIPTION [=[Quizloom keeps a bank of test questions, each a picture (usually a
screenshot) and a short answer, organised as assessments, topics and
subtopics, and builds slide presentations from it: it draws the number of
questions asked for at random from the topics switched on and writes a
PowerPoint deck (.pptx), one slide per question with answer-key slides at
the end, or a printable test sheet (PDF). It captures question pictures from
the clipboard and moves whole assessments between installations as zip
archives.

The package holds the window program, the command-line tools quizloom-deck
(decks and test sheets for scripts) and quizloom-bank (setting up, copying,
importing into, exporting from and checking a bank), a sample bank to try it
out, the empty store a new bank starts from, the desktop entry, the icons,
the manual pages and the AppStream metadata.

A department's shared bank lives on a PostgreSQL server; the PostgreSQL
client library (libpq5, recommended) is loaded only when such a server bank
is opened or set up. Without it everything else works.]=])
include(CPack)
