# Installation: the program in <prefix>/lib/kelvaro/ with its host/ folder beside it (where it
# looks for the patch files), the launcher in <prefix>/bin, and the desktop entry with its icon.
include(GNUInstallDirs)

# Folder whose patch files (*.pa) are installed into host/; empty: host/ is created empty.
set(KELVARO_HOST_SOURCE "" CACHE PATH "Folder of the patch files to install into host/")

# Always lib/kelvaro (not a multiarch libdir): the launcher finds it as bin/../lib/kelvaro.
set(kelvaro_program_dir lib/kelvaro)

install(TARGETS kelvaro RUNTIME DESTINATION ${kelvaro_program_dir})
install(DIRECTORY DESTINATION ${kelvaro_program_dir}/host)
if(KELVARO_HOST_SOURCE)
  install(DIRECTORY ${KELVARO_HOST_SOURCE}/ DESTINATION ${kelvaro_program_dir}/host
          FILES_MATCHING PATTERN "*.pa")
endif()
install(PROGRAMS ${PROJECT_SOURCE_DIR}/packaging/kelvaro-launcher
        DESTINATION ${CMAKE_INSTALL_BINDIR})

# The entry names the launcher by its full path under the prefix given at install time.
install(CODE "
  set(KELVARO_LAUNCHER_PATH \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/kelvaro-launcher\")
  configure_file(\"${PROJECT_SOURCE_DIR}/packaging/kelvaro.desktop.in\"
                 \"${PROJECT_BINARY_DIR}/packaging/kelvaro.desktop\" @ONLY)
")
install(FILES ${PROJECT_BINARY_DIR}/packaging/kelvaro.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/kelvaro.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
