# The Windows side: the launcher template, its library, unit tests and the
# Windows test fixtures (stand-in runtime, UI driver, drivers).
enable_language(RC)

add_compile_options(-Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)
add_compile_definitions(WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0601 WINVER=0x0601)
# Static C and C++ runtime and winpthreads: the launcher must run on a bare Windows.
set(QUILL_STATIC_LINK -static -static-libgcc -static-libstdc++ -s)

set(QUILL_SUBSYSTEMS common launcher discovery download unpack ui)
set(QUILL_CORE_SOURCES)
foreach(dir ${QUILL_SUBSYSTEMS})
  file(GLOB dir_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/${dir}/*.c)
  list(APPEND QUILL_CORE_SOURCES ${dir_sources})
endforeach()
list(REMOVE_ITEM QUILL_CORE_SOURCES ${PROJECT_SOURCE_DIR}/launcher/main.cpp)

find_library(ZLIB_STATIC NAMES libz.a PATHS /usr/i686-w64-mingw32/lib NO_DEFAULT_PATH REQUIRED)
set(QUILL_SYSTEM_LIBS ${ZLIB_STATIC} comctl32 shell32 ole32 ws2_32 advapi32 user32 gdi32 bcrypt kernel32)

add_library(quill_core STATIC ${QUILL_CORE_SOURCES})
target_include_directories(quill_core PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(quill_core PUBLIC ${QUILL_SYSTEM_LIBS})

# The template launcher: the program with its fixed resources (icon, version
# information, manifest) but without settings or application. quill-pack turns
# it into a launcher for one application.
add_executable(quill-template WIN32 launcher/main.cpp resources/quill.rc)
target_link_libraries(quill-template PRIVATE quill_core ${QUILL_STATIC_LINK})
set_target_properties(quill-template PROPERTIES OUTPUT_NAME quill-template RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})

# Unit tests: one GoogleTest executable per subsystem folder under tests/unit,
# each registered once so that a whole suite runs in one Wine process.
add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
enable_testing()
file(GLOB unit_dirs LIST_DIRECTORIES true ${PROJECT_SOURCE_DIR}/tests/unit/*)
foreach(unit_dir ${unit_dirs})
  if(IS_DIRECTORY ${unit_dir})
    get_filename_component(suite ${unit_dir} NAME)
    file(GLOB suite_sources CONFIGURE_DEPENDS ${unit_dir}/*.cpp)
    if(suite_sources)
      add_executable(unit_${suite} ${suite_sources})
      target_link_libraries(unit_${suite} PRIVATE quill_core gtest_main ${QUILL_STATIC_LINK})
      set_target_properties(unit_${suite} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/unit)
      add_test(NAME unit_${suite} COMMAND unit_${suite} --gtest_color=no)
    endif()
  endif()
endforeach()

# The packer as a Windows program (quill-pack.exe), for packing on Windows.
add_subdirectory(tools/pack ${PROJECT_BINARY_DIR}/tools-build/pack)

# Windows test fixtures: every folder under tests/fixtures with a CMakeLists.txt.
file(GLOB fixture_lists ${PROJECT_SOURCE_DIR}/tests/fixtures/*/CMakeLists.txt)
foreach(fixture_list ${fixture_lists})
  get_filename_component(fixture_dir ${fixture_list} DIRECTORY)
  get_filename_component(fixture ${fixture_dir} NAME)
  add_subdirectory(${fixture_dir} ${PROJECT_BINARY_DIR}/fixtures-build/${fixture})
endforeach()

# Windows benchmark programs, when a bench folder has Windows sources.
file(GLOB bench_lists ${PROJECT_SOURCE_DIR}/bench/*/CMakeLists.txt)
foreach(bench_list ${bench_lists})
  get_filename_component(bench_dir ${bench_list} DIRECTORY)
  get_filename_component(bench ${bench_dir} NAME)
  add_subdirectory(${bench_dir} ${PROJECT_BINARY_DIR}/bench-build/${bench})
endforeach()

