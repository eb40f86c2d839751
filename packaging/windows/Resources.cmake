# Gives a Windows program its manifest, icon and version information:
#   kelvaro_windows_resources(<target> <execution level> <English description> <Japanese description>)
# The level is requireAdministrator for the program that replaces installed fonts and asInvoker
# for the maker's tool.
function(kelvaro_windows_resources target level description descriptionJa)
  set(KELVARO_RC_NAME ${target})
  set(KELVARO_RC_FILE ${target})
  set(KELVARO_RC_LEVEL ${level})
  set(KELVARO_RC_DESCRIPTION ${description})
  set(KELVARO_RC_DESCRIPTION_JA ${descriptionJa})
  set(KELVARO_RC_ICON ${PROJECT_SOURCE_DIR}/packaging/windows/kelvaro.ico)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}-resources)
  set(KELVARO_RC_MANIFEST ${dir}/${target}.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.manifest.in
                 ${KELVARO_RC_MANIFEST} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.rc.in ${dir}/${target}.rc @ONLY)
  set_source_files_properties(${dir}/${target}.rc PROPERTIES
    OBJECT_DEPENDS "${KELVARO_RC_MANIFEST};${KELVARO_RC_ICON}")
  target_sources(${target} PRIVATE ${dir}/${target}.rc)
endfunction()
