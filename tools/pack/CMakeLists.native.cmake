# The packer for the build machine: $QUILL_BUILD/native/quill-pack-native,
# over a library that the packer's native unit tests link too.
file(GLOB quill_pack_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/pack/*.cpp)
list(REMOVE_ITEM quill_pack_sources ${PROJECT_SOURCE_DIR}/tools/pack/main.cpp)
add_library(quill_pack_lib STATIC ${quill_pack_sources})
target_include_directories(quill_pack_lib PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(quill_pack_lib PUBLIC quill_common_portable)
add_executable(quill-pack-native ${PROJECT_SOURCE_DIR}/tools/pack/main.cpp)
target_link_libraries(quill-pack-native PRIVATE quill_pack_lib)
set_target_properties(quill-pack-native PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
# The packer is handed to users on other Linux machines: carry the C++ runtime.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_link_options(quill-pack-native PRIVATE -static-libstdc++ -static-libgcc)
endif()
