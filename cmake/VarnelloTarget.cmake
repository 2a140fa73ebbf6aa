# One place that makes every target of ours alike: C++20, warnings as errors, includes from the
# repository root so that each include names its layer, Debian's hardening, and the optional
# sanitizers.
function(varnello_target_options target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  # -Wrestrict is off: GCC 12 reports it falsely inside std::string's operator+ (GCC bug 105329).
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wconversion -Wshadow -Werror
                                           $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  # Debian's hardening for what ships: checked copies and formats, a stack guard, and relocations
  # resolved at start and then made read-only. The sanitizer builds leave it out: their checks go
  # further, and the fortified copies would bypass AddressSanitizer's own. Fortifying needs the
  # optimiser, so a Debug build goes without it.
  if(NOT VARNELLO_SANITIZE AND NOT VARNELLO_FUZZ)
    target_compile_definitions(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
    target_compile_options(${target} PRIVATE -fstack-protector-strong -Wformat-security -Wdate-time)
    target_link_options(${target} PRIVATE LINKER:-z,relro,-z,now)
  endif()
  # The fuzzer steers by the coverage of the code it reaches, so every library is instrumented.
  if(VARNELLO_FUZZ)
    target_compile_options(${target} PUBLIC -fsanitize=fuzzer-no-link)
  endif()
  if(VARNELLO_SANITIZE OR VARNELLO_FUZZ)
    # float-cast-overflow is undefined behaviour too, but GCC leaves it out of "undefined".
    target_compile_options(${target} PUBLIC -fsanitize=address,undefined,float-cast-overflow
                                            -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(${target} PUBLIC -fsanitize=address,undefined,float-cast-overflow)
    # The sanitizers' checks make GCC 12 see uninitialised members inside <regex> that are not
    # there; the ordinary build keeps the warning.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>)
  endif()
endfunction()

# varnello_library(NAME SOURCES ... [DEPS ...]): a static library of one layer.
function(varnello_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  varnello_target_options(${name})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# varnello_executable(NAME SOURCES ... [DEPS ...]): a program of ours, a tool or a benchmark.
function(varnello_executable name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  varnello_target_options(${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
endfunction()

# varnello_test(NAME [OWN_MAIN] SOURCES ... [DEPS ...]): a GoogleTest binary whose cases CTest
# lists one by one. OWN_MAIN for a binary whose sources bring their own main (one that makes the
# application object first), which then does not link gtest_main.
function(varnello_test name)
  cmake_parse_arguments(ARG "OWN_MAIN" "" "SOURCES;DEPS" ${ARGN})
  set(gtest GTest::gtest GTest::gtest_main)
  if(ARG_OWN_MAIN)
    set(gtest GTest::gtest)
  endif()
  varnello_executable(${name} SOURCES ${ARG_SOURCES} DEPS ${ARG_DEPS} ${gtest})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
