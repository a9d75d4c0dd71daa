# The build machine's side: tools and the portable pieces that need no Win32
# (built natively so that they can be tested and fuzzed here).
add_compile_options(-Wall -Wextra)
enable_testing()
file(GLOB native_lists ${PROJECT_SOURCE_DIR}/tools/*/CMakeLists.native.cmake ${PROJECT_SOURCE_DIR}/tests/native/*/CMakeLists.native.cmake)
foreach(native_list ${native_lists})
  include(${native_list})
endforeach()
