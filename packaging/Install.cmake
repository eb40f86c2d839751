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

# The maker's tool on the path as well.
if(TARGET kelvaro-patch OR EXISTS ${PROJECT_SOURCE_DIR}/tools/kelvaro-patch/CMakeLists.txt)
  install(PROGRAMS $<TARGET_FILE:kelvaro-patch> DESTINATION ${CMAKE_INSTALL_BINDIR})
  set(kelvaro_has_patch_tool TRUE)
endif()

# Manual pages of both programs, made from their --help and --version at build time.
find_program(HELP2MAN_EXECUTABLE help2man)
if(HELP2MAN_EXECUTABLE AND NOT CMAKE_CROSSCOMPILING)
  set(kelvaro_man_dir ${PROJECT_BINARY_DIR}/man)
  set(kelvaro_man_pages ${kelvaro_man_dir}/kelvaro.1)
  add_custom_command(
    OUTPUT ${kelvaro_man_dir}/kelvaro.1
    COMMAND ${CMAKE_COMMAND} -E make_directory ${kelvaro_man_dir}
    COMMAND ${CMAKE_COMMAND} -E env KELVARO_NO_RESTART=1
            ${HELP2MAN_EXECUTABLE} --no-info --section=1
            "--name=revise the installed fonts from the patch files in host"
            --output=${kelvaro_man_dir}/kelvaro.1 $<TARGET_FILE:kelvaro>
    DEPENDS kelvaro
    COMMENT "Manual page of kelvaro"
    VERBATIM)
  if(kelvaro_has_patch_tool)
    list(APPEND kelvaro_man_pages ${kelvaro_man_dir}/kelvaro-patch.1)
    add_custom_command(
      OUTPUT ${kelvaro_man_dir}/kelvaro-patch.1
      COMMAND ${CMAKE_COMMAND} -E make_directory ${kelvaro_man_dir}
      COMMAND ${HELP2MAN_EXECUTABLE} --no-info --section=1
              "--name=make, apply, inspect and verify font patch files"
              --output=${kelvaro_man_dir}/kelvaro-patch.1 $<TARGET_FILE:kelvaro-patch>
      DEPENDS kelvaro-patch
      COMMENT "Manual page of kelvaro-patch"
      VERBATIM)
  endif()
  add_custom_target(kelvaro_man_pages ALL DEPENDS ${kelvaro_man_pages})
  install(FILES ${kelvaro_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
elseif(NOT CMAKE_CROSSCOMPILING)
  message(WARNING "help2man not found: no manual pages (scripts/install-deps.sh installs it)")
endif()
