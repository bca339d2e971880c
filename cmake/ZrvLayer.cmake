# Records a layer in the layer graph: its folder below src/, its target and what it links. The
# layer-graph test reads the graph (build/layer-graph.txt) and the sources' #include lines and fails
# on an include of a layer that the including layer does not name here.
function(zrv_declare_layer target)
    cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
    list(JOIN ARG_DEPENDS " " depends)
    set_property(GLOBAL APPEND PROPERTY ZRV_LAYER_GRAPH "${folder} ${target} ${depends}")
endfunction()

# Writes the lines recorded in a global property (ZRV_LAYER_GRAPH: a line per layer from the bottom
# up, folder, target, then what it links; ZRV_LAYER_USERS: a line per target outside src/), one a line.
function(zrv_write_recorded_lines property file)
    get_property(lines GLOBAL PROPERTY ${property})
    list(JOIN lines "\n" text)
    file(WRITE ${file} "${text}\n")
endfunction()

# Records a target built from sources outside src/ (a test executable, a fuzz target, a benchmark, a
# tool): the folder or file below the project root that holds its sources and what it links. The
# layer-graph test fails on a file there that reaches a header of a layer the target does not link.
function(zrv_declare_layer_user path target)
    cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
    list(JOIN ARG_LINKS " " links)
    set_property(GLOBAL APPEND PROPERTY ZRV_LAYER_USERS "${path} ${target} ${links}")
endfunction()

# One library target per source folder. Sources are collected from the folder itself
# (not its sub-folders, which are layers of their own), so adding a file needs no edit here.
# DEPENDS names every layer whose headers the folder includes, besides outside libraries.
function(zrv_add_layer target)
    cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
    zrv_declare_layer(${target} DEPENDS ${ARG_DEPENDS})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
    if(sources)
        add_library(${target} STATIC ${sources})
        target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(${target} PUBLIC ${ARG_DEPENDS})
    else()
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(${target} INTERFACE ${ARG_DEPENDS})
    endif()
endfunction()

# One GoogleTest executable per test folder, labelled after the folder so that a layer's
# tests run alone: ctest -L <label>.
function(zrv_add_tests label)
    cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(NOT sources)
        return()
    endif()
    set(target tests_${label})
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    zrv_declare_layer_user(${folder} ${target} LINKS ${ARG_DEPENDS})
    add_executable(${target} ${sources})
    target_link_libraries(${target} PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
    target_compile_options(${target} PRIVATE ${ZRV_TEST_OPTIMIZATION})
    target_compile_definitions(${target} PRIVATE
        ZRV_TEST_BINARY_DIR="${CMAKE_BINARY_DIR}"
        ZRV_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    set(environment)
    if(ZRV_SANITIZE)
        # The scanner executable leaves LeakSanitizer's check off (src/scanner/sanitizer_defaults.cpp); the
        # runs of it that a test starts, with the suite's own modules, check the scanner's code for leaks.
        set(environment ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_prepend:detect_leaks=1:")
    endif()
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST PROPERTIES LABELS ${label} TIMEOUT 300 ${environment})
endfunction()

