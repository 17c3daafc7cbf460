# The Debian package: `cpack -G DEB` in the build folder. It installs the client, its Flash player
# (Ruffle) and the operator tools under /usr; the libraries they link are declared through
# dpkg-shlibdeps, the rest of what they need at run time by hand.
include(GNUInstallDirs)
# Installing (and so cpack) takes what is built and builds nothing: the package needs four
# executables, not the whole tree with its tests.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(LAUNCHER_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/launcher)

install(TARGETS Launcher launcher-pack launcher-content resource-server
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Architecture-independent files (script and WebAssembly), found by every client of this machine
# through LAUNCHER_RUFFLE_INSTALL_DIR, wherever launcher-pack wrote it.
install(DIRECTORY ${CMAKE_BINARY_DIR}/bin/ruffle/ DESTINATION ${LAUNCHER_RUFFLE_INSTALL_SUBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/operator-guide.md DESTINATION ${LAUNCHER_DOC_DIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/windows DESTINATION ${LAUNCHER_DOC_DIR})

set(CPACK_PACKAGE_NAME launcher)
set(CPACK_PACKAGE_VERSION 1.0.0)
set(CPACK_PACKAGE_VENDOR "Launcher developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop client for a Flash web game, with its operator tools")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Launcher is the bare client: brand it with launcher-pack, which appends the operator's\n"
    "configuration package. launcher-content publishes the game content and signs client\n"
    "updates. resource-server serves a resource cache on its own.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${LAUNCHER_PACKAGE_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Launcher developers <launcher@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so dpkg-shlibdeps cannot see them: the X11 platform plugin, the web engine's
# helper process with its resources and locales, and a font with the Chinese glyphs of the texts.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, libqt6webenginecore6-bin, fonts-wqy-microhei | fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
include(CPack)
