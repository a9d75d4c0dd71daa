# The ZIP reader built for the build machine: its GoogleTest tests, the
# libFuzzer target (clang, AddressSanitizer) and the native extraction
# benchmark. The reader itself is unpack/zip_reader.cpp, the same file the
# launcher uses; only the file-writing layer differs (posix_zip_file.cpp).
find_package(ZLIB REQUIRED)

set(ZIP_NATIVE_DIR ${PROJECT_SOURCE_DIR}/tests/native/zip)
add_library(zip_reader_native STATIC ${PROJECT_SOURCE_DIR}/unpack/zip_reader.cpp ${ZIP_NATIVE_DIR}/posix_zip_file.cpp)
target_include_directories(zip_reader_native PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(zip_reader_native PUBLIC ZLIB::ZLIB)

if(NOT TARGET gtest_main)
  add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endif()
add_executable(zip_reader_test ${ZIP_NATIVE_DIR}/zip_reader_test.cpp)
target_link_libraries(zip_reader_test PRIVATE zip_reader_native gtest_main)
set_target_properties(zip_reader_test PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
add_test(NAME zip_reader_test COMMAND zip_reader_test --gtest_color=no)

# Native extraction benchmark program (bench/unpack/run.py drives it).
add_executable(zip_extract_native ${PROJECT_SOURCE_DIR}/bench/unpack/native_extract.cpp)
target_link_libraries(zip_extract_native PRIVATE zip_reader_native)
set_target_properties(zip_extract_native PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)

# The fuzz target needs clang's libFuzzer (Debian's libclang-rt-14-dev) whatever
# compiler builds the rest; it is built on request only (scripts/fuzz-zip.sh).
find_program(FUZZ_CLANGXX NAMES clang++ clang++-14)
if(FUZZ_CLANGXX)
  set(fuzz_sources ${ZIP_NATIVE_DIR}/fuzz_zip.cpp ${PROJECT_SOURCE_DIR}/unpack/zip_reader.cpp)
  add_custom_command(
    OUTPUT ${PROJECT_BINARY_DIR}/fuzz/fuzz_zip
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/fuzz
    COMMAND ${FUZZ_CLANGXX} -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined
            -fno-sanitize-recover=undefined -I${PROJECT_SOURCE_DIR} ${fuzz_sources} -lz
            -o ${PROJECT_BINARY_DIR}/fuzz/fuzz_zip
    DEPENDS ${fuzz_sources} ${PROJECT_SOURCE_DIR}/unpack/zip_reader.h
    COMMENT "Building the ZIP reader fuzz target with clang")
  add_custom_target(fuzz_zip DEPENDS ${PROJECT_BINARY_DIR}/fuzz/fuzz_zip)
endif()

# The inflater comparison (bench/unpack/inflate_compare.cpp): zlib's streaming
# inflate as the reader uses it against libdeflate's whole-buffer inflate.
# Built only where Debian's libdeflate-dev is installed.
find_library(LIBDEFLATE_LIBRARY deflate)
find_path(LIBDEFLATE_INCLUDE libdeflate.h)
if(LIBDEFLATE_LIBRARY AND LIBDEFLATE_INCLUDE)
  add_executable(inflate_compare ${PROJECT_SOURCE_DIR}/bench/unpack/inflate_compare.cpp)
  target_include_directories(inflate_compare PRIVATE ${LIBDEFLATE_INCLUDE})
  target_link_libraries(inflate_compare PRIVATE zip_reader_native ${LIBDEFLATE_LIBRARY})
  set_target_properties(inflate_compare PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
endif()
