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
  # Test files carry no debug information and compile a few at a time as one unit: the test build
  # is most of the build's time. Each test file keeps its names in a namespace of its own, so the
  # files of a batch do not clash; a fixture in an anonymous namespace is still file-local.
  # -O1: the tests' own code runs little and compiles a third faster than at -O2.
  target_compile_options(${name} PRIVATE -g0 -O1 -Wno-subobject-linkage)
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 6)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    # Parameterised tests are named by their cases' names, not by the parameter's bytes.
    NO_PRETTY_VALUES
    # A hang fails its test instead of holding the run: generous, never retried.
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()
