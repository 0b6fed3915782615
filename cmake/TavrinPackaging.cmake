# The packages, made by CPack from the install rules (scripts/package):
#   DEB  the installed layout: <prefix>/lib/tavrin/ holds the launcher folder,
#        <prefix>/bin/ the commands, <prefix>/share/ the desktop files;
#   TXZ  the portable launcher folder (the `portable` install component),
#        to unpack anywhere the user can write.
set(CPACK_PACKAGE_NAME tavrin)
set(CPACK_PACKAGE_VENDOR "The Tavrin developers")
set(CPACK_PACKAGE_CONTACT "The Tavrin developers <maintainers@tavrin.example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "put a status badge on a 100 x 100 chat avatar")
set(CPACK_PACKAGE_DESCRIPTION
    "Tavrin turns your own picture into a 100 x 100 chat avatar that carries
a status badge. It is two programs that ship in one folder: Dremlin, the
avatar tool (a badge canvas, a resize pane and 24-bit BMP snapshots), and
Tavrin, the launcher (the maker's news, an update check and the start
button that opens the tool). dremlin-cli does the tool's picture work
without a window.")
set(CPACK_PACKAGE_HOMEPAGE_URL ${TAVRIN_HOMEPAGE})
set(CPACK_PACKAGE_FILE_NAME tavrin_${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the libraries do not tell dpkg-shlibdeps: Qt's platform plugins and
# fonts that carry the Chinese captions.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-wqy-microhei | fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/TavrinPackagingPerGenerator.cmake)
set(CPACK_GENERATOR DEB TXZ)
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
