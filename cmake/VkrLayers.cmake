# Every folder of src/ is one layer: a static library named vkr_<folder> built from the
# folder's sources. Sources are globbed so that adding a unit needs no CMake edit.
function(vkr_layer name dir)
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  if(_srcs)
    add_library(${name} STATIC ${_srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    if(ARGN)
      target_link_libraries(${name} PUBLIC ${ARGN})
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    if(ARGN)
      target_link_libraries(${name} INTERFACE ${ARGN})
    endif()
  endif()
endfunction()

# One GoogleTest program per folder of tests/, labelled for CTest.
# vkr_test(<folder> <label> <libraries...>)
function(vkr_test dir label)
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  if(NOT _srcs)
    return()
  endif()
  string(REPLACE "/" "_" _name "test_${dir}")
  add_executable(${_name} ${_srcs})
  target_link_libraries(${_name} PRIVATE ${ARGN} vkr_test_support GTest::gtest GTest::gmock
                        GTest::gtest_main)
  target_include_directories(${_name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_definitions(${_name} PRIVATE
    VKR_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VKR_FIXTURES_DIR="${CMAKE_CURRENT_SOURCE_DIR}/fixtures"
    VKR_BINARY_DIR="${PROJECT_BINARY_DIR}"
    # Tests of vkrmig's test hooks run only where it has them.
    $<$<BOOL:${VKR_TESTING}>:VKR_TESTING=1>)
  if(CMAKE_CROSSCOMPILING)
    # Under an emulator every start costs about a second: one CTest test per program.
    # tests/wine-excluded.txt names the tests written for POSIX paths, with the reason.
    file(STRINGS ${PROJECT_SOURCE_DIR}/tests/wine-excluded.txt _excluded REGEX "^${dir} ")
    list(TRANSFORM _excluded REPLACE "^${dir} ([^ ]+) .*" "\\1")
    list(JOIN _excluded ":" _filter)
    add_test(NAME ${_name} COMMAND ${_name} --gtest_filter=-${_filter}
             WORKING_DIRECTORY ${PROJECT_BINARY_DIR})
    set_tests_properties(${_name} PROPERTIES LABELS ${label})
  else()
    gtest_discover_tests(${_name}
      DISCOVERY_MODE PRE_TEST
      WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
      PROPERTIES LABELS ${label})
  endif()
endfunction()
