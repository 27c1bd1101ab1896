# The Debian packages <name>_<version>-<revision>_<arch>.deb, made by CPack's DEB generator
# from what `cmake --install` installs, one package a CMake component:
#   velmira          (component Unspecified) both programs, velmira-decode's Qt module, the
#                    menu entry and icon, the manual pages in English and Japanese
#                    (man/CMakeLists.txt), the bash completion;
#   libvelmira0      (runtime) the shared library, with its shlibs file;
#   libvelmira-dev   (development) the headers, the link libvelmira.so, the CMake package and
#                    velmira.pc;
#   python3-velmira  (python) the Python module and its type hints.
# Each has the copyright and changelogs that Debian policy 12.5 and 12.7 ask for in its own
# /usr/share/doc/<name>, and lintian's override of a tag meant for Debian's archive alone.
# scripts/package-velmira.sh builds them. The libraries' packages come from dpkg-shlibdeps; the
# rest are what the programs load at run time, which no linker sees: the Japanese font of the
# windows, Qt's Japanese translations of its dialogs, and the WebP and TIFF readers.
include(GNUInstallDirs)
find_program(GZIP_PROGRAM gzip REQUIRED)

set(VELMIRA_PACKAGE_MAINTAINER "The Velmira developers <${VELMIRA_CONTACT_ADDRESS}>"
    CACHE STRING "The Maintainer field of the Debian package and of its changelog")
set(VELMIRA_DEBIAN_REVISION 1 CACHE STRING
    "The Debian revision of the package, counted anew for each upstream version")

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

# The packages and their components, in the order of the table above.
set(velmira_packages velmira libvelmira0 libvelmira-dev)
set(velmira_components Unspecified runtime development)
if(TARGET velmira_python)
    list(APPEND velmira_packages python3-velmira)
    list(APPEND velmira_components python)
endif()
# The packages are built and shipped by Velmira's makers, not uploaded to Debian's archive, so
# the first changelog entry has no "intent to package" bug in Debian's tracker to close.
# libvelmira0's postinst and postrm are empty (see its control files below).
set(velmira_overrides_libvelmira0 "maintainer-script-empty [postinst]"
    "maintainer-script-empty [postrm]")
foreach(package component IN ZIP_LISTS velmira_packages velmira_components)
    install(FILES ${PROJECT_BINARY_DIR}/packaging/copyright ${velmira_changelogs}
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
    set(overrides "initial-upload-closes-no-bugs [usr/share/doc/${package}/changelog.Debian.gz:1]"
        ${velmira_overrides_${package}})
    list(TRANSFORM overrides PREPEND "${package}: ")
    list(JOIN overrides "\n" overrides)
    file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/packaging/lintian/${package}
         CONTENT "${overrides}\n")
    install(FILES ${PROJECT_BINARY_DIR}/packaging/lintian/${package}
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides COMPONENT ${component})
endforeach()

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
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${velmira_components})
set(CPACK_PACKAGE_NAME velmira)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${VELMIRA_DEBIAN_REVISION})
set(velmira_package_version ${PROJECT_VERSION}-${VELMIRA_DEBIAN_REVISION})
# CPack's own default, so that it takes each package's first line of description below as
# that package's synopsis rather than one synopsis for all four.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_PROJECT_NAME} built using CMake")
set(CPACK_PACKAGE_CONTACT "${VELMIRA_CONTACT_ADDRESS}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VELMIRA_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SOURCE velmira)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps finds libvelmira.so.0, which no installed package holds yet, in the build;
# the packages that load it name libvelmira0 themselves.
get_target_property(velmira_library_dir velmira_library BINARY_DIR)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${velmira_library_dir})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

# Each description's lines stay within 80 columns, with the space that starts each.
set(velmira_about
    "Velmira reads QR Code symbols (ISO/IEC 18004, Model 2, versions 1 to 40)"
    "from clean, computer-made pictures and PDF and SVG documents.")

set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_NAME velmira)
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_SECTION graphics)
string(JOIN "\n" CPACK_DEBIAN_UNSPECIFIED_DESCRIPTION
    "${PROJECT_DESCRIPTION}"
    "Velmira reads QR Code symbols (ISO/IEC 18004, Model 2, versions 1 to 40)"
    "from clean, computer-made pictures and PDF and SVG documents: velmira, a"
    "desktop program in Japanese that reads a picture or document file, the"
    "clipboard or the screen, and velmira-decode, a command-line reader for single"
    "pictures, whole directories and lists of files, with JSON output.")
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_DEPENDS
    "fonts-ipafont-gothic, qt6-translations-l10n, qt6-image-formats-plugins")

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libvelmira0)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
string(JOIN "\n" CPACK_DEBIAN_RUNTIME_DESCRIPTION
    "QR Code reader library for clean, computer-made symbols"
    ${velmira_about}
    "This package holds the shared library libvelmira, which reads pixels, picture"
    "files and documents for programs that embed the reader.")
# Its control files as Debian's own libraries have them: the shlibs file, through which
# dpkg-shlibdeps makes a program built against libvelmira.so.0 depend on this package, and the
# ldconfig trigger in place of the ldconfig calls that CPack writes into the postinst and postrm
# of a package with a library in /usr/lib unless it has its own: these, left empty.
set(velmira_control ${PROJECT_BINARY_DIR}/packaging/libvelmira0)
file(CONFIGURE OUTPUT ${velmira_control}/shlibs
     CONTENT "libvelmira 0 libvelmira0 (>= ${PROJECT_VERSION})\n")
file(CONFIGURE OUTPUT ${velmira_control}/triggers CONTENT "activate-noawait ldconfig\n")
foreach(script postinst postrm)
    file(CONFIGURE OUTPUT ${velmira_control}/${script} CONTENT "#!/bin/sh\nset -e\n")
endforeach()
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${velmira_control}/shlibs
    ${velmira_control}/triggers ${velmira_control}/postinst ${velmira_control}/postrm)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libvelmira-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
string(JOIN "\n" CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
    "QR Code reader library for clean, computer-made symbols (development files)"
    ${velmira_about}
    "This package holds what a program embedding libvelmira is built with: the C++"
    "and C headers, the CMake package Velmira and the pkg-config file velmira.pc.")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "libvelmira0 (= ${velmira_package_version})")

set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-velmira)
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
string(JOIN "\n" CPACK_DEBIAN_PYTHON_DESCRIPTION
    "QR Code reader for clean, computer-made symbols (Python 3 module)"
    ${velmira_about}
    "This package holds the Python 3 module velmira: velmira.read() reads a path,"
    "the bytes of a file, a NumPy array or a PIL image.")
# Built for one version of Python 3, as the module's file name says.
set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
    "libvelmira0 (= ${velmira_package_version}), python3 (>= ${VELMIRA_PYTHON_VERSION}~), python3 (<< ${VELMIRA_PYTHON_NEXT_VERSION})")
include(CPack)
