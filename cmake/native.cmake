# The build machine's side: tools and the portable pieces that need no Win32
# (built natively so that they can be tested and fuzzed here).
add_compile_options(-Wall -Wextra)
enable_testing()

# The portable part of common/: what the packer shares with the launcher.
# (The fuzz targets compile the same list with their own compiler.)
set(quill_common_portable_sources
  ${PROJECT_SOURCE_DIR}/common/decimal.cpp
  ${PROJECT_SOURCE_DIR}/common/setting_checks.cpp
  ${PROJECT_SOURCE_DIR}/common/sha256_hex.cpp
  ${PROJECT_SOURCE_DIR}/common/sha256_portable.cpp
  ${PROJECT_SOURCE_DIR}/common/text.cpp
  ${PROJECT_SOURCE_DIR}/common/text_table.cpp)
add_library(quill_common_portable STATIC ${quill_common_portable_sources})
target_include_directories(quill_common_portable PUBLIC ${PROJECT_SOURCE_DIR})

file(GLOB native_lists ${PROJECT_SOURCE_DIR}/tools/*/CMakeLists.native.cmake ${PROJECT_SOURCE_DIR}/tests/native/*/CMakeLists.native.cmake)
foreach(native_list ${native_lists})
  include(${native_list})
endforeach()
