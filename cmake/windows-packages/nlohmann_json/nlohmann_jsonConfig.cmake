# The header-only JSON library for the cross build: Debian's headers copied into the build
# folder alone, so that the cross compiler never sees the build machine's /usr/include.
set(kelvaro_json_headers ${CMAKE_BINARY_DIR}/host-headers)
if(NOT EXISTS ${kelvaro_json_headers}/nlohmann/json.hpp)
  file(COPY /usr/include/nlohmann DESTINATION ${kelvaro_json_headers})
endif()
if(NOT TARGET nlohmann_json::nlohmann_json)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES ${kelvaro_json_headers})
endif()
set(nlohmann_json_FOUND TRUE)
