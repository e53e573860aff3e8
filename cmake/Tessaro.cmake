# Helpers shared by the folder CMakeLists files.
include(GoogleTest)

# A logic library of one subsystem folder: plain C++ over std::string, no Qt Widgets.
function(tessaro_logic_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  set_property(GLOBAL APPEND PROPERTY TESSARO_LOGIC_LIBRARIES ${name})
endfunction()

# A test executable of one tests/ folder, run through CTest.
# Windows are tested offscreen; tests find the tool links and shipped files beside the program.
function(tessaro_test_folder name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    TESSARO_TEST_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures"
    TESSARO_BUILD_DIR="${PROJECT_BINARY_DIR}")
  add_dependencies(${name} tessaro_res_tree)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
