# The packer for the build machine: $QUILL_BUILD/native/quill-pack-native.
file(GLOB quill_pack_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/pack/*.cpp)
add_executable(quill-pack-native ${quill_pack_sources})
target_include_directories(quill-pack-native PRIVATE ${PROJECT_SOURCE_DIR})
set_target_properties(quill-pack-native PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
