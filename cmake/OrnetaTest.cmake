# orneta_add_test(NAME SOURCES files... LIBS targets... [GUI])
# One Qt Test executable per test class; GUI tests run on the offscreen platform.
function(orneta_add_test name)
    cmake_parse_arguments(T "GUI" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE orneta_flags Qt6::Test ${T_LIBS})
    # Header-only helpers every test may include (TestParts.h).
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/common)
    add_test(NAME ${name} COMMAND ${name})
    set(env "QT_QPA_PLATFORM=offscreen" "ORNETA_BUILD_DIR=${CMAKE_BINARY_DIR}"
            "ORNETA_FIXTURES=${CMAKE_SOURCE_DIR}/tests/fixtures" "LC_ALL=C.UTF-8"
            "ORNETA_XLS_READER=${CMAKE_BINARY_DIR}/bin/orneta-xls-reader")
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 300)
endfunction()
