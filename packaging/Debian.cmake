# The Debian package velmira_<version>-<revision>_<arch>.deb, made by CPack's DEB generator
# from what `cmake --install` installs: both programs, the menu entry and icon, the manual
# pages in English and Japanese (man/CMakeLists.txt), the bash completion, the copyright and
# changelogs that Debian policy 12.5 and 12.7 ask for, and lintian's override of a tag meant
# for Debian's archive alone.
# scripts/package-velmira.sh builds it. The libraries' packages come from dpkg-shlibdeps; the
# rest are what the programs load at run time, which no linker sees: the Japanese font of the
# windows, Qt's Japanese translations of its dialogs, and the WebP and TIFF readers.
include(GNUInstallDirs)
find_program(GZIP_PROGRAM gzip REQUIRED)

set(VELMIRA_PACKAGE_MAINTAINER "The Velmira developers <${VELMIRA_CONTACT_ADDRESS}>"
    CACHE STRING "The Maintainer field of the Debian package and of its changelog")
set(VELMIRA_DEBIAN_REVISION 1 CACHE STRING
    "The Debian revision of the package, counted anew for each upstream version")
set(velmira_docdir ${CMAKE_INSTALL_DATAROOTDIR}/doc/velmira)

# The copyright file in the machine-readable format 1.0 (DEP-5), its licence text the root's
# LICENSE: everything after the copyright line, each line indented and each empty line a ".".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE velmira_license)
string(FIND "${velmira_license}" "Permission is hereby granted" velmira_grant)
string(SUBSTRING "${velmira_license}" ${velmira_grant} -1 velmira_license)
string(STRIP "${velmira_license}" velmira_license)
string(REPLACE "\n\n" "\n.\n" velmira_license "${velmira_license}")
string(REPLACE "\n" "\n " VELMIRA_LICENSE_TEXT " ${velmira_license}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright.in ${PROJECT_BINARY_DIR}/packaging/copyright
               @ONLY)

# changelog.Debian.gz from CHANGELOG.md; CHANGELOG.md itself is the upstream changelog,
# changelog.gz. Both made at build time, so that an edit of CHANGELOG.md reaches the package.
set(velmira_changelogs ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz
    ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${velmira_changelogs}
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/DebianChangelog.sh ${PROJECT_SOURCE_DIR}/CHANGELOG.md
            velmira ${VELMIRA_DEBIAN_REVISION} "${VELMIRA_PACKAGE_MAINTAINER}"
            ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz
    COMMAND ${GZIP_PROGRAM} -9 -n -c ${PROJECT_SOURCE_DIR}/CHANGELOG.md
            > ${PROJECT_BINARY_DIR}/packaging/changelog.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${CMAKE_CURRENT_LIST_DIR}/DebianChangelog.sh
    VERBATIM)
add_custom_target(velmira_changelogs ALL DEPENDS ${velmira_changelogs})
install(FILES ${PROJECT_BINARY_DIR}/packaging/copyright ${velmira_changelogs}
        DESTINATION ${velmira_docdir})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME velmira)

# A stripped install (CPACK_STRIP_FILES, `cmake --install --strip`) also drops what dh_strip
# drops: the compilers' .comment, from the C runtime's objects as well as ours, and .note.
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        foreach(program velmira velmira-decode)
            execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
                                    --remove-section=.note
                                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\"
                            COMMAND_ERROR_IS_FATAL ANY)
        endforeach()
    endif()")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmira)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${VELMIRA_DEBIAN_REVISION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# The extended description's lines stay within 80 columns, with the space that starts each.
string(JOIN "\n" CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Velmira reads QR Code symbols (ISO/IEC 18004, Model 2, versions 1 to 40)"
    "from clean, computer-made pictures and PDF and SVG documents: velmira, a"
    "desktop program in Japanese that reads a picture or document file, the"
    "clipboard or the screen, and velmira-decode, a command-line reader for single"
    "pictures, whole directories and lists of files, with JSON output.")
set(CPACK_PACKAGE_CONTACT "${VELMIRA_CONTACT_ADDRESS}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VELMIRA_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fonts-ipafont-gothic, qt6-translations-l10n, qt6-image-formats-plugins")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The programs and their data; the library's `runtime` and `development` components are not
# part of this package.
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};Unspecified;/")
include(CPack)
