# nlohmann-json, header-only. A cross-build for Windows takes Debian's
# headers through an include directory of their own, which holds nothing of
# the host's /usr/include but them.
if(WIN32 AND CMAKE_CROSSCOMPILING)
  find_path(VEXA_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH REQUIRED)
  set(vexa_json_dir ${CMAKE_BINARY_DIR}/nlohmann-json)
  file(MAKE_DIRECTORY ${vexa_json_dir})
  if(NOT EXISTS ${vexa_json_dir}/nlohmann)
    file(CREATE_LINK ${VEXA_JSON_INCLUDE}/nlohmann ${vexa_json_dir}/nlohmann SYMBOLIC)
  endif()
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  target_include_directories(nlohmann_json::nlohmann_json INTERFACE ${vexa_json_dir})
else()
  find_package(nlohmann_json 3 REQUIRED)
endif()
