# The Windows side: the launcher template, its libraries, unit tests and the
# Windows test fixtures (stand-in runtime, UI driver, drivers).
enable_language(RC)

add_compile_options(-Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)
add_compile_definitions(WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0601 WINVER=0x0601)
# Static C and C++ runtime and winpthreads: the launcher must run on a bare Windows.
set(QUILL_STATIC_LINK -static -static-libgcc -static-libstdc++ -s)

find_library(ZLIB_STATIC NAMES libz.a PATHS /usr/i686-w64-mingw32/lib NO_DEFAULT_PATH REQUIRED)

# The layers of the program. Each folder is a library that sees only its own
# headers and those of the libraries it names as its dependencies: its
# include folder holds nothing but a link to its own source folder, so an
# include of a folder it may not use is not found and fails the build.
#   common                          bottom: no dependencies
#   discovery, download, unpack     above common, knowing nothing of each other
#   ui                              the installer's window and the folder chooser
#   launcher                        the launcher core
#   app                             main and the process-wide state (quill-template below)
# A source named *_portable.cpp is the build machine's counterpart of a
# Windows one (see cmake/native.cmake) and is not part of the Windows build.
function(quill_layer folder)
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "_portable\\.cpp$")
  add_library(quill_${folder} STATIC ${sources})
  set(stage ${PROJECT_BINARY_DIR}/layers/${folder})
  file(MAKE_DIRECTORY ${stage})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${stage}/${folder} SYMBOLIC)
  target_include_directories(quill_${folder} PUBLIC ${stage})
  target_link_libraries(quill_${folder} PUBLIC ${ARGN})
endfunction()

# The system libraries: only kernel32, advapi32 and msvcrt (KnownDLLs, needed
# by every run) are imported; every other one (winhttp included) is reached
# through the table of common/system_imports.cpp, loaded from System32 when
# first needed.
quill_layer(common kernel32 advapi32)
quill_layer(discovery quill_common)
quill_layer(download quill_common)
quill_layer(unpack quill_common ${ZLIB_STATIC})
quill_layer(ui quill_download quill_unpack quill_common)
quill_layer(launcher quill_discovery quill_ui quill_common)
set(QUILL_PRODUCT_LIBS quill_launcher quill_ui quill_download quill_unpack quill_discovery quill_common)

# The template launcher: the program with its fixed resources (icon, version
# information, manifest) but without settings or application. quill-pack turns
# it into a launcher for one application.
file(GLOB app_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/app/*.cpp)
# windres reads the files a script names (the icon, the manifest) without
# telling the build about them: a change to one must rebuild the scripts.
set(QUILL_MANIFEST ${PROJECT_SOURCE_DIR}/resources/quill.manifest)
file(GLOB QUILL_TEXT_TABLES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/texts/*.rc)
set_source_files_properties(resources/quill.rc PROPERTIES OBJECT_DEPENDS
  "${QUILL_MANIFEST};${PROJECT_SOURCE_DIR}/resources/quill.ico;${PROJECT_SOURCE_DIR}/resources/version.rc;${QUILL_TEXT_TABLES}")
add_executable(quill-template WIN32 ${app_sources} resources/quill.rc)
target_include_directories(quill-template PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(quill-template PRIVATE ${QUILL_PRODUCT_LIBS} ${QUILL_STATIC_LINK})
set_target_properties(quill-template PROPERTIES OUTPUT_NAME quill-template RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})

# The console launcher template (quill-pack --console): the same program for
# the console subsystem. main() tells the layers below which one runs (see
# common/console_mode.h); nothing else of the code differs.
add_executable(quill-console-template ${app_sources} resources/quill.rc)
target_compile_definitions(quill-console-template PRIVATE QUILL_CONSOLE_LAUNCHER=1)
target_include_directories(quill-console-template PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(quill-console-template PRIVATE ${QUILL_PRODUCT_LIBS} ${QUILL_STATIC_LINK})
set_target_properties(quill-console-template PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})

# Unit tests: one GoogleTest executable per subsystem folder under tests/unit,
# each registered once so that a whole suite runs in one Wine process. Tests
# may use every layer. A suite's *.rc files (a manifest, strings to load) are
# compiled into it.
add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
enable_testing()
file(GLOB unit_dirs LIST_DIRECTORIES true ${PROJECT_SOURCE_DIR}/tests/unit/*)
foreach(unit_dir ${unit_dirs})
  if(IS_DIRECTORY ${unit_dir})
    get_filename_component(suite ${unit_dir} NAME)
    # A suite's resource script (*.rc) gives its tests resources of their own.
    file(GLOB suite_sources CONFIGURE_DEPENDS ${unit_dir}/*.cpp ${unit_dir}/*.rc)
    file(GLOB suite_scripts ${unit_dir}/*.rc)
    if(suite_scripts)
      set_source_files_properties(${suite_scripts} PROPERTIES OBJECT_DEPENDS "${QUILL_MANIFEST};${QUILL_TEXT_TABLES}")
    endif()
    if(suite_sources)
      add_executable(unit_${suite} ${suite_sources})
      target_include_directories(unit_${suite} PRIVATE ${PROJECT_SOURCE_DIR})
      # The tests' own calls may import anything; the product's go through its table.
      target_link_libraries(unit_${suite} PRIVATE ${QUILL_PRODUCT_LIBS} gtest_main user32 gdi32 comctl32 shell32
                            ole32 ws2_32 ${QUILL_STATIC_LINK})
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
