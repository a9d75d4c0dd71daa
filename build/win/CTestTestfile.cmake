# CMake generated Testfile for 
# Source directory: /work/main
# Build directory: /work/main/build/win
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
add_test([=[unit_launcher]=] "wine" "/work/main/build/win/unit/unit_launcher.exe" "--gtest_color=no")
set_tests_properties([=[unit_launcher]=] PROPERTIES  _BACKTRACE_TRIPLES "/work/main/cmake/windows.cmake;48;add_test;/work/main/cmake/windows.cmake;0;;/work/main/CMakeLists.txt;12;include;/work/main/CMakeLists.txt;0;")
subdirs("googletest")
