# The direct form parser (the form grammar as functions) is generated at build time by
# form_parser_gen (src/parsing/gen) into the build folder and compiled into vkr_parsing.
# The generator runs on the build machine. Natively it is a target of this build; when
# cross-compiling it is built as a project of its own with the host's compiler (set
# VKR_HOST_CXX_COMPILER when the default compiler found on the PATH is not the host's).
set(_vkr_gen_source ${PROJECT_SOURCE_DIR}/src/parsing/gen)
set(_vkr_gen_output ${CMAKE_CURRENT_BINARY_DIR}/generated/FormDirectRules.cpp)

if(CMAKE_CROSSCOMPILING)
  include(ExternalProject)
  set(VKR_HOST_CXX_COMPILER "" CACHE FILEPATH "C++ compiler of the build machine (form_parser_gen)")
  set(_vkr_gen_args -DCMAKE_BUILD_TYPE=Release)
  if(VKR_HOST_CXX_COMPILER)
    list(APPEND _vkr_gen_args -DCMAKE_CXX_COMPILER=${VKR_HOST_CXX_COMPILER})
  endif()
  set(_vkr_gen_binary ${CMAKE_CURRENT_BINARY_DIR}/form_parser_gen_host)
  ExternalProject_Add(form_parser_gen_host
    SOURCE_DIR ${_vkr_gen_source}
    BINARY_DIR ${_vkr_gen_binary}
    CMAKE_ARGS ${_vkr_gen_args}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${_vkr_gen_binary}/form_parser_gen${CMAKE_HOST_EXECUTABLE_SUFFIX})
  set(_vkr_gen_command ${_vkr_gen_binary}/form_parser_gen${CMAKE_HOST_EXECUTABLE_SUFFIX})
  set(_vkr_gen_depends form_parser_gen_host ${_vkr_gen_command})
else()
  add_subdirectory(${_vkr_gen_source} ${CMAKE_CURRENT_BINARY_DIR}/form_parser_gen)
  set(_vkr_gen_command form_parser_gen)
  set(_vkr_gen_depends form_parser_gen)
endif()

add_custom_command(
  OUTPUT ${_vkr_gen_output}
  COMMAND ${_vkr_gen_command} ${_vkr_gen_output}
  DEPENDS ${_vkr_gen_depends} ${PROJECT_SOURCE_DIR}/src/parsing/FormGrammar.h
  COMMENT "Generating the direct form parser from the form grammar"
  VERBATIM)
target_sources(vkr_parsing PRIVATE ${_vkr_gen_output})
