# Install rules (the command line and its man page, the window when it is
# built, its desktop entry and icon, the Vim and Neovim files, the README and
# docs/) and the Debian package made from them with CPack.
include(GNUInstallDirs)

# On Windows a zip: vexa.exe, the README and docs/ side by side.
if(WIN32)
  install(TARGETS vexa RUNTIME DESTINATION .)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION docs FILES_MATCHING PATTERN "*.md")
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_NAME vexa)
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_SYSTEM_NAME windows-x64)
  set(CPACK_STRIP_FILES ON)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  include(CPack)
  return()
endif()

install(TARGETS vexa RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The man page, with the version of the build.
configure_file(${PROJECT_SOURCE_DIR}/packaging/vexa.1.in ${PROJECT_BINARY_DIR}/vexa.1 @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/vexa.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
if(TARGET vexa-gui)
  install(TARGETS vexa-gui RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/vexa-gui.desktop
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
  # The icon the desktop entry names, in the hicolor theme.
  set(vexa_icons ${PROJECT_SOURCE_DIR}/shell/gui/icons)
  set(vexa_icon_theme ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor)
  foreach(size IN ITEMS 16 32 48 64 128 256)
    install(FILES ${vexa_icons}/vexa-gui-${size}.png DESTINATION ${vexa_icon_theme}/${size}x${size}/apps
            RENAME vexa-gui.png)
  endforeach()
  install(FILES ${vexa_icons}/vexa-gui.svg DESTINATION ${vexa_icon_theme}/scalable/apps)
endif()
# The Vim files where Debian's Vim (vimfiles) and Neovim (nvim/site) look,
# with the Neovim set-up of vexa lsp.
foreach(vexa_vim_dir IN ITEMS vim/vimfiles nvim/site)
  foreach(part IN ITEMS ftdetect ftplugin syntax)
    install(FILES ${PROJECT_SOURCE_DIR}/editors/vim/${part}/vexa.vim
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/${vexa_vim_dir}/${part})
  endforeach()
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/editors/vim/lua/vexa/lsp.lua DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/nvim/site/lua/vexa)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/vexa)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/vexa/docs FILES_MATCHING PATTERN "*.md")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vexa)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "VEXA developers")
set(CPACK_PACKAGE_CONTACT "VEXA developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Assembler and patcher for the MIPS R3000A of the PlayStation")
set(CPACK_PACKAGE_DESCRIPTION
    "Assembles a small assembly language into PlayStation machine code and\nwrites it into a new raw image or into an existing file at the offsets\nits directives give, with a command line and, when built, a window.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "VEXA developers")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies come from the shared libraries the programs link, when
# dpkg-shlibdeps (dpkg-dev) is there to find them.
find_program(VEXA_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(VEXA_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  message(WARNING "dpkg-shlibdeps not found: the Debian package lists no dependencies")
endif()
include(CPack)
