# Native unit tests of the packer (GoogleTest from Debian's sources), run by
# ctest in the native build: native_pack.
if(NOT TARGET gtest_main)
  add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endif()
file(GLOB native_pack_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
add_executable(native_pack ${native_pack_tests})
target_link_libraries(native_pack PRIVATE quill_pack_lib gtest_main)
set_target_properties(native_pack PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
add_test(NAME native_pack COMMAND native_pack --gtest_color=no)
