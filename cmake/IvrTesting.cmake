# ivr_add_test(<name> SOURCES <files...> LIBRARIES <targets...> [GUI] [TIMEOUT <s>] [COST <s>])
# Builds one GoogleTest binary with the project's test main and registers each
# of its tests with CTest, so that ctest -jN runs them in parallel, each in its
# own process with its own temporary application and configuration folders.
function(ivr_add_test name)
  cmake_parse_arguments(T "GUI" "TIMEOUT;COST" "SOURCES;LIBRARIES" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  # Tests that run long are given a cost (about their seconds), so that a
  # parallel run starts them first instead of finishing on them alone.
  if(NOT T_COST)
    set(T_COST 0)
  endif()
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(T_GUI)
    target_link_libraries(${name} PRIVATE ivr_test_main_gui)
  else()
    target_link_libraries(${name} PRIVATE ivr_test_main_core)
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBRARIES} GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    IVR_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    IVR_APP_DIR="${IVR_APP_DIR}")
  gtest_discover_tests(${name}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=qt.qpa.*=false"
               TIMEOUT ${T_TIMEOUT}
               COST ${T_COST}
    DISCOVERY_TIMEOUT 60
    NO_PRETTY_VALUES)
endfunction()
