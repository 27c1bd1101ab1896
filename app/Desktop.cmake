# The desktop program velmira: the window logic over the platform interface (testable with a
# fake platform and no display), its Qt Widgets implementation, and the program with its menu
# entry and icon.
find_package(Qt6 REQUIRED COMPONENTS DBus Widgets)
include(GNUInstallDirs)

set(VELMIRA_CONTACT_ADDRESS "velmira@example.org" CACHE STRING
    "The maker's contact address, shown in the version information")

add_library(velmira_forms STATIC
    CardContent.cpp
    ContentText.cpp
    FileDialogFilter.cpp
    FormMain.cpp
    FormQRImage.cpp
    PictureFiles.cpp
    ProgramFacts.cpp
    ReadingSettings.cpp
    SymbolContent.cpp
    TemporaryFiles.cpp
    WindowPlacement.cpp
)
target_include_directories(velmira_forms PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(velmira_forms PUBLIC velmira_reading Qt6::Gui
                      PRIVATE velmira_warnings)
set_property(SOURCE ProgramFacts.cpp APPEND PROPERTY COMPILE_DEFINITIONS
    VELMIRA_VERSION="${PROJECT_VERSION}"
    VELMIRA_CONTACT_ADDRESS="${VELMIRA_CONTACT_ADDRESS}")

add_library(velmira_qt_platform STATIC
    MainWindow.cpp
    PictureBox.cpp
    QRImageWindow.cpp
    QtPlatform.cpp
    QtTranslation.cpp
    ReadActions.cpp
    ScreenCapture.cpp
    TaskBarHint.cpp
)
set_target_properties(velmira_qt_platform PROPERTIES AUTOMOC ON)
# X11's window manager hints for the tool window, on the X connection that Qt opened; the
# desktop portal's screenshot over D-Bus under Wayland.
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
target_link_libraries(velmira_qt_platform PUBLIC velmira_forms Qt6::DBus Qt6::Widgets
                      PRIVATE PkgConfig::XCB velmira_warnings)

add_executable(velmira main.cpp)
qt_add_resources(velmira velmira_icon PREFIX /velmira FILES velmira.png)
target_compile_definitions(velmira PRIVATE VELMIRA_VERSION="${PROJECT_VERSION}")
target_link_libraries(velmira PRIVATE velmira_qt_platform velmira_warnings)

install(TARGETS velmira RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES velmira.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES velmira.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
