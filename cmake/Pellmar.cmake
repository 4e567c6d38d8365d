# Build helpers shared by every folder.
#
# pellmar_library(<name> [DIRS dir...] [DEPS target...] [PRIVATE_DEPS target...])
#   One static library from the *.cpp files of the listed folders (relative to the
#   calling CMakeLists.txt; default "."), named pellmar_<name>. A folder that has no
#   sources yet gives an interface library, so dependants link either way.
function(pellmar_library name)
  cmake_parse_arguments(PL "" "" "DIRS;DEPS;PRIVATE_DEPS;EXCLUDE" ${ARGN})
  if(NOT PL_DIRS)
    set(PL_DIRS .)
  endif()
  set(sources)
  foreach(dir ${PL_DIRS})
    get_filename_component(absdir ${CMAKE_CURRENT_SOURCE_DIR}/${dir} ABSOLUTE)
    file(GLOB found CONFIGURE_DEPENDS ${absdir}/*.cpp ${absdir}/*.c)
    list(APPEND sources ${found})
  endforeach()
  foreach(excluded ${PL_EXCLUDE})
    get_filename_component(absexcluded ${CMAKE_CURRENT_SOURCE_DIR}/${excluded} ABSOLUTE)
    list(REMOVE_ITEM sources ${absexcluded})
  endforeach()
  set(target pellmar_${name})
  set_property(GLOBAL APPEND PROPERTY PELLMAR_LIBRARIES ${target})
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${PL_DEPS} PRIVATE ${PL_PRIVATE_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${PL_DEPS})
  endif()
endfunction()

# pellmar_test(<folder> [RECURSE] DEPS target...)
#   One GoogleTest program from test/<folder>/*_test.cpp (plus the shared helpers in
#   test/support), its suites registered with CTest. Skipped while the folder is empty.
#   RECURSE: the folder's subfolders' tests join the same program (one per engine).
function(pellmar_test folder)
  cmake_parse_arguments(PT "RECURSE" "" "DEPS" ${ARGN})
  if(PT_RECURSE)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*_test.cpp)
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*_test.cpp)
  endif()
  if(NOT sources)
    return()
  endif()
  string(REPLACE "/" "_" exe "${folder}")
  set(exe test_${exe})
  add_executable(${exe} ${sources})
  target_link_libraries(${exe} PRIVATE ${PT_DEPS} pellmar_test_support GTest::gtest GTest::gmock)
  # The cases themselves need no fuzzer coverage (the libraries they call keep it): without
  # it they compile in two thirds of the time.
  if(PELLMAR_FUZZ)
    target_compile_options(${exe} PRIVATE -fno-sanitize=fuzzer-no-link)
  endif()
  # The thread-race run uses only the threaded cases, a few seconds in all: the cases' own
  # code is built unoptimised, three times as fast (the libraries they call stay optimised).
  if(PELLMAR_TSAN)
    target_compile_options(${exe} PRIVATE -O0)
  endif()
  # One CTest entry per suite, named <folder>:<suite>, listed once the program is linked.
  set(suites ${CMAKE_CURRENT_BINARY_DIR}/${exe}_suites.cmake)
  add_custom_command(TARGET ${exe} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D EXE=$<TARGET_FILE:${exe}> -D NAME=${folder} -D DIR=${CMAKE_CURRENT_BINARY_DIR}
      -D OUT=${suites} -P ${PROJECT_SOURCE_DIR}/cmake/gtest-suites.cmake
    BYPRODUCTS ${suites}
    VERBATIM)
  set(include ${CMAKE_CURRENT_BINARY_DIR}/${exe}_include.cmake)
  file(WRITE ${include}
    "if(EXISTS [==[${suites}]==])\n"
    "  include([==[${suites}]==])\n"
    "else()\n"
    "  add_test([==[${folder}:NOT_BUILT]==] [==[${exe}_NOT_BUILT]==])\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()

# pellmar_engine(<name> [ZOTH] [DIRS ...] [DEPS ...])
#   An engine's library, as pellmar_library, that the programs link and register.
#   ZOTH: the older build pellmar-zoth has this engine too.
#   The engine's one public header <name>/<name>.h declares its registration function
#   <Name>_registerPlugin (see base/engine-list.cpp).
function(pellmar_engine name)
  cmake_parse_arguments(PE "ZOTH" "" "" ${ARGN})
  pellmar_library(${name} ${PE_UNPARSED_ARGUMENTS})
  set_property(GLOBAL APPEND PROPERTY PELLMAR_ENGINES ${name})
  if(PE_ZOTH)
    set_property(GLOBAL APPEND PROPERTY PELLMAR_ZOTH_ENGINES ${name})
  endif()
endfunction()

# pellmar_testdata(<engine>)
#   The engine's test data builder, test/support/<engine>/*.cpp, as the library
#   pellmar_testdata_<engine>, shared by its tests, fuzz seeds and benchmarks. It is written
#   from the file formats on its own and links only pellmar_common, never the engine.
function(pellmar_testdata engine)
  set(dir ${PROJECT_SOURCE_DIR}/test/support/${engine})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources OR TARGET pellmar_testdata_${engine})
    return()
  endif()
  add_library(pellmar_testdata_${engine} STATIC ${sources})
  target_include_directories(pellmar_testdata_${engine} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/test
    ${PROJECT_SOURCE_DIR}/test/support)
  target_link_libraries(pellmar_testdata_${engine} PUBLIC pellmar_common)
  # The fuzz targets build their games with it for every input: its own branches would only
  # add to what the fuzzer tracks, and cost each input time.
  if(PELLMAR_FUZZ)
    target_compile_options(pellmar_testdata_${engine} PRIVATE -fno-sanitize=fuzzer-no-link)
  endif()
  set_property(GLOBAL APPEND PROPERTY PELLMAR_TESTDATA_LIBRARIES pellmar_testdata_${engine})
endfunction()
