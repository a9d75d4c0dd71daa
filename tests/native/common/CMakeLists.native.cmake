# The portable part of common/ on the build machine: the same test files as
# the Windows unit suite, so both SHA-256 implementations (the system's under
# Wine, the portable one here) pass one known-answer table, and the packer's
# text cutting is tested where the packer runs.
if(NOT TARGET gtest_main)
  add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endif()
add_executable(native_common
  ${PROJECT_SOURCE_DIR}/tests/unit/common/sha256_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/unit/common/decimal_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/unit/common/text_cut_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/unit/common/setting_checks_test.cpp)
target_link_libraries(native_common PRIVATE quill_common_portable gtest_main)
set_target_properties(native_common PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
add_test(NAME native_common COMMAND native_common --gtest_color=no)
