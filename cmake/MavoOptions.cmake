# Compiler settings shared by every target of the project, and the helpers that declare tests.

add_library(mavo_warnings INTERFACE)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(mavo_warnings INTERFACE -Wall -Wextra)
    if(MAVO_WERROR)
        target_compile_options(mavo_warnings INTERFACE -Werror)
    endif()
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
        # g++ 12, optimising, reports -Wrestrict inside libstdc++'s own std::string when a short literal is
        # assigned to a string or put in front of one (s = "1", "_" + s): the copy it names never overlaps,
        # and g++ 13 no longer reports it. Every other warning stays on.
        target_compile_options(mavo_warnings INTERFACE -Wno-restrict)
    endif()
    if(MAVO_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # g++ 12 with the sanitizers reports uninitialised members inside libstdc++ itself
        # (std::regex, std::function) that are not; the warning stays on in the other builds.
        target_compile_options(mavo_warnings INTERFACE -Wno-maybe-uninitialized)
    endif()
endif()

if(MAVO_SANITIZE)
    # -O1 keeps the sanitized test run quick enough; UB aborts so that a test run cannot pass over it.
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                        -fno-omit-frame-pointer -O1)
    add_link_options(-fsanitize=address,undefined)
endif()

# mavo_test(NAME <name> SOURCES <files...> [LIBS <targets...>] [LABELS <labels...>] [ENVIRONMENT <var=value>])
# One GoogleTest executable; its tests are listed at test time, so a sanitizer build does not run
# them during the build. MAVO_SOURCE_DIR lets a test find its fixtures and the shipped data/.
function(mavo_test)
    cmake_parse_arguments(T "" "NAME;ENVIRONMENT" "SOURCES;LIBS;LABELS" ${ARGN})
    if(NOT MAVO_BUILD_TESTS)
        return()
    endif()
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main mavo_warnings)
    target_compile_definitions(${T_NAME} PRIVATE
        MAVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}" MAVO_BINARY_DIR="${PROJECT_BINARY_DIR}")
    # Empty values would vanish from the list and shift the pairs: only what is given is passed.
    set(properties)
    if(T_LABELS)
        list(APPEND properties LABELS "${T_LABELS}")
    endif()
    if(T_ENVIRONMENT)
        list(APPEND properties ENVIRONMENT "${T_ENVIRONMENT}")
    endif()
    set(properties_arg)
    if(properties)
        set(properties_arg PROPERTIES ${properties})
    endif()
    gtest_discover_tests(${T_NAME} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT ${MAVO_TEST_LIST_TIMEOUT}
        WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
        ${properties_arg})
endfunction()

# How long a test program may take to list its tests. The list is taken as ctest starts, when the machine
# may be loaded by the tests of another tree or another job (a sanitizer build of a Qt test took 7 s there):
# the five seconds CMake gives it by default are no bound for that.
set(MAVO_TEST_LIST_TIMEOUT 600)

if(MAVO_BUILD_TESTS)
    find_package(GTest REQUIRED)
    include(GoogleTest)
endif()

# The environment of every comparison with Wine's GDI (tests and benchmarks): both sides draw with the same
# few fonts, whatever else the machine has (tests/platform/gdi/comparefonts.conf says why).
set(MAVO_COMPARE_FONTS "FONTCONFIG_FILE=${PROJECT_SOURCE_DIR}/tests/platform/gdi/comparefonts.conf")

# mavo_benchmark(NAME <name> SOURCES <files...> [LIBS <targets...>] [ARGS <arguments...>])
# A Google Benchmark program, run by `make bench` (ctest label "bench") and never by `make test`.
if(MAVO_BUILD_BENCHMARKS)
    find_package(benchmark QUIET)
endif()
function(mavo_benchmark)
    cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS;ARGS" ${ARGN})
    if(NOT MAVO_BUILD_BENCHMARKS OR NOT benchmark_FOUND)
        return()
    endif()
    add_executable(${B_NAME} ${B_SOURCES})
    target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark mavo_warnings)
    target_compile_definitions(${B_NAME} PRIVATE
        MAVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}" MAVO_BINARY_DIR="${PROJECT_BINARY_DIR}")
    add_test(NAME ${B_NAME} COMMAND ${B_NAME} ${B_ARGS} WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
    set_tests_properties(${B_NAME} PROPERTIES LABELS bench)
endfunction()

# Adds every folder below DIR that has a CMakeLists.txt (not descending further into it), so that a
# module's tests or tools join the build without anyone editing a shared list.
function(mavo_add_subdirs_below dir)
    file(GLOB children LIST_DIRECTORIES true RELATIVE "${dir}" "${dir}/*")
    list(SORT children)
    foreach(child IN LISTS children)
        if(IS_DIRECTORY "${dir}/${child}")
            if(EXISTS "${dir}/${child}/CMakeLists.txt")
                add_subdirectory("${dir}/${child}")
            else()
                mavo_add_subdirs_below("${dir}/${child}")
            endif()
        endif()
    endforeach()
endfunction()
