# The Debian package velmira_<version>_<arch>.deb, made by CPack's DEB generator from what
# `cmake --install` installs: both programs, the menu entry and icon, the manual pages.
# scripts/package-velmira.sh builds it. The libraries' packages come from dpkg-shlibdeps; the
# rest are what the programs load at run time, which no linker sees: the Japanese font of the
# windows, Qt's Japanese translations of its dialogs, and the WebP and TIFF readers.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmira)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
string(JOIN "\n" CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Velmira reads QR Code symbols (ISO/IEC 18004, Model 2, versions 1 to 40) from clean,"
    "computer-made pictures and PDF and SVG documents: velmira, a desktop program in"
    "Japanese that reads a picture or document"
    "file or the clipboard, and velmira-decode, a command-line reader for single pictures,"
    "whole directories and lists of files, with JSON output.")
set(CPACK_PACKAGE_CONTACT "${VELMIRA_CONTACT_ADDRESS}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Velmira <${VELMIRA_CONTACT_ADDRESS}>")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fonts-ipafont-gothic, qt6-translations-l10n, qt6-image-formats-plugins")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
