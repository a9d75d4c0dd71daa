# libFuzzer targets for the parsers that read what others hand the program:
# the reply header, the server URL and redirects, the packer's settings file,
# template and icon. Built with clang (AddressSanitizer, UndefinedBehavior-
# Sanitizer) on request only: scripts/fuzz.sh builds and runs them. Each
# target compiles the same source files as the launcher and the packer.
find_program(FUZZ_TARGET_CLANGXX NAMES clang++ clang++-14)
if(FUZZ_TARGET_CLANGXX)
  set(fuzz_dir ${PROJECT_SOURCE_DIR}/tests/native/fuzz)
  set(fuzz_common ${PROJECT_SOURCE_DIR}/common/decimal.cpp ${PROJECT_SOURCE_DIR}/common/text.cpp)
  file(GLOB fuzz_pack_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/pack/*.cpp)
  list(REMOVE_ITEM fuzz_pack_sources ${PROJECT_SOURCE_DIR}/tools/pack/main.cpp)
  list(APPEND fuzz_pack_sources ${quill_common_portable_sources})
  file(GLOB fuzz_headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/common/*.h
       ${PROJECT_SOURCE_DIR}/download/*.h ${PROJECT_SOURCE_DIR}/tools/pack/*.h)

  function(quill_fuzz_target name)
    set(sources ${fuzz_dir}/fuzz_${name}.cpp ${ARGN})
    add_custom_command(
      OUTPUT ${PROJECT_BINARY_DIR}/fuzz/fuzz_${name}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/fuzz
      COMMAND ${FUZZ_TARGET_CLANGXX} -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined
              -fno-sanitize-recover=undefined -I${PROJECT_SOURCE_DIR} ${sources}
              -o ${PROJECT_BINARY_DIR}/fuzz/fuzz_${name}
      DEPENDS ${sources} ${fuzz_headers}
      COMMENT "Building the fuzz target ${name} with clang")
    add_custom_target(fuzz_${name} DEPENDS ${PROJECT_BINARY_DIR}/fuzz/fuzz_${name})
  endfunction()

  quill_fuzz_target(header ${PROJECT_SOURCE_DIR}/download/http_header.cpp ${fuzz_common})
  quill_fuzz_target(server_url ${PROJECT_SOURCE_DIR}/download/server_url.cpp ${fuzz_common})
  quill_fuzz_target(pack_settings ${fuzz_pack_sources})
  quill_fuzz_target(pack_template ${fuzz_pack_sources})
  quill_fuzz_target(pack_icon ${fuzz_pack_sources})
endif()
