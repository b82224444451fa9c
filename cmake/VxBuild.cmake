# Shared build settings and helpers for every folder of the project.

find_program(VX_CCACHE ccache)
if(VX_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER ${VX_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${VX_CCACHE})
endif()

add_compile_options(-Wall -Wextra -Wno-unused-parameter)

if(VX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# vx_library(NAME FOLDER [LIBS ...]): a shared library made of every .cpp file
# of FOLDER. Platform pieces are shared so that process-wide state (class
# registry, application object, UI driver) exists once for the shell, the
# module and the suite libraries together.
function(vx_library name folder)
  cmake_parse_arguments(ARG "STATIC" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(ARG_STATIC)
    add_library(${name} STATIC ${sources})
  else()
    add_library(${name} SHARED ${sources})
  endif()
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# vx_test(NAME FOLDER [LIBS ...]): one GoogleTest program made of every .cpp file
# of FOLDER, its cases registered with CTest.
function(vx_test name folder)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "VX_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data")
endfunction()
