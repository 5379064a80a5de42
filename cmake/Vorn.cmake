# Adds every direct or nested subfolder of DIR that holds a CMakeLists.txt.
function(vorn_add_subdirectories dir)
  file(GLOB_RECURSE lists CONFIGURE_DEPENDS
       RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*/CMakeLists.txt)
  list(SORT lists)
  foreach(l ${lists})
    get_filename_component(d ${l} DIRECTORY)
    add_subdirectory(${d})
  endforeach()
endfunction()

# Refuses a dependency of NAME that names no target: such a name would
# reach the linker as "-lNAME" and break only the builds where that target is
# missing (tests off, say), not at configure. Looked up at the end of the
# calling folder (where its imported targets are seen), and what is not
# there yet once every folder was read.
function(vorn_require_targets name)
  _vorn_defer_check("" FALSE ${name} ${ARGN})
endfunction()

# A deferred call reads its variables when it runs: the names go in as text.
function(_vorn_defer_check directory final name)
  set(args "[[${final}]] [[${name}]]")
  foreach(d ${ARGN})
    string(APPEND args " [[${d}]]")
  endforeach()
  if(directory)
    set(where "DIRECTORY [[${directory}]]")
  endif()
  cmake_language(EVAL CODE "cmake_language(DEFER ${where} CALL _vorn_check_targets ${args})")
endfunction()

function(_vorn_check_targets final name)
  set(missing)
  foreach(d ${ARGN})
    if(NOT TARGET ${d})
      if(final)
        message(FATAL_ERROR "${name}: the dependency \"${d}\" is not a target of this build")
      endif()
      list(APPEND missing ${d})
    endif()
  endforeach()
  if(missing)
    _vorn_defer_check(${PROJECT_SOURCE_DIR} TRUE ${name} ${missing})
  endif()
endfunction()

# vorn_library(NAME [DEPS targets...]): one static library of the .cpp files in
# the current folder, named after the folder (media_base, platform_fs, ...).
function(vorn_library name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  vorn_require_targets(${name} ${A_DEPS})
endfunction()

# Joins the sources of an executable into unity compile units of the usual
# size, kept in the order of the sources. CMake's own batches come out in the
# reverse order on the link line, which reverses the order of the files'
# static initialisers, and so of a test program's tests.
function(vorn_unity_in_order target)
  get_target_property(srcs ${target} SOURCES)
  get_target_property(size ${target} UNITY_BUILD_BATCH_SIZE)
  if(NOT size)
    set(size 8)
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD_MODE GROUP)
  set(i 0)
  foreach(s ${srcs})
    math(EXPR group "1000 + ${i} / ${size}")
    set_source_files_properties(${s} PROPERTIES UNITY_GROUP "${target}_${group}")
    math(EXPR i "${i} + 1")
  endforeach()
endfunction()

# What every program run by ctest gets: no real audio output, message boxes
# that confirm themselves, leak checks. The leak check does not follow the
# dynamic TLS blocks (intercept_tls_get_addr=0): this libasan at times keeps
# a block of garbage bounds there, and its tracer dies scanning it. Not
# scanning them can only report more leaks, never hide one.
set(vorn_test_environment
    "VORN_SOURCE_DIR=${PROJECT_SOURCE_DIR};VORN_AUDIO=manual;VORN_MESSAGE_BOX=confirm;ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0;UBSAN_OPTIONS=print_stacktrace=1")

# vorn_test(NAME [DEPS targets...] [LABELS labels...] [SHARDS n]): one
# GoogleTest program of the .cpp files in the current folder, registered with
# CTest. SHARDS splits a long program into n CTest tests (NAME.1 .. NAME.n),
# each running every n-th of its tests, so that its waits on X servers and
# players overlap on other cores rather than run last and alone. The CTest
# names are left in NAME_TESTS.
function(vorn_test name)
  cmake_parse_arguments(A "" "TIMEOUT;SHARDS" "DEPS;LABELS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${srcs})
  vorn_unity_in_order(${name})
  # A layer's tests use that layer and those below: the platform and media
  # tests (and those of the fuzz support) do without the game fixtures
  # (tests/support), and so without the game's libraries and the main that
  # fills the game's services.
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  if(folder MATCHES "^(platform|media|fuzz)/")
    set(support test_support GTest::gtest_main)
  else()
    set(support test_game_support test_main)
  endif()
  target_link_libraries(${name} PRIVATE ${A_DEPS} ${support} GTest::gtest)
  target_precompile_headers(${name} REUSE_FROM test_gtest_header)
  vorn_require_targets(${name} ${A_DEPS})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 600)
  endif()
  if(NOT A_SHARDS OR A_SHARDS LESS 2)
    _vorn_add_test(${name} ${name} "${vorn_test_environment}" ${A_TIMEOUT} "${A_LABELS}")
    set(${name}_TESTS ${name} PARENT_SCOPE)
    return()
  endif()
  set(tests)
  foreach(i RANGE 1 ${A_SHARDS})
    math(EXPR index "${i} - 1")
    _vorn_add_test(${name}.${i} ${name}
                   "${vorn_test_environment};GTEST_TOTAL_SHARDS=${A_SHARDS};GTEST_SHARD_INDEX=${index}"
                   ${A_TIMEOUT} "${A_LABELS}")
    list(APPEND tests ${name}.${i})
  endforeach()
  set(${name}_TESTS ${tests} PARENT_SCOPE)
endfunction()

function(_vorn_add_test test program environment timeout labels)
  add_test(NAME ${test} COMMAND ${program})
  set_tests_properties(${test} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT ${timeout})
  if(labels)
    set_tests_properties(${test} PROPERTIES LABELS "${labels}")
  endif()
endfunction()

# vorn_fuzz(NAME SOURCE [DEPS targets...]): a libFuzzer target when VORN_FUZZ
# is on; otherwise the same entry linked to a driver that replays the seed
# corpus in fuzz/corpus/NAME, run as a test. Either way the target's entry
# is compiled under another name and called through fuzz_support's, which
# fails an input that holds too much live heap.
function(vorn_fuzz name source)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  add_executable(fuzz_${name} ${source})
  target_compile_definitions(fuzz_${name} PRIVATE LLVMFuzzerTestOneInput=VornFuzzTargetInput)
  target_link_libraries(fuzz_${name} PRIVATE fuzz_support heap_watch ${A_DEPS})
  vorn_require_targets(fuzz_${name} ${A_DEPS})
  if(VORN_FUZZ)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  else()
    target_link_libraries(fuzz_${name} PRIVATE fuzz_replay)
    add_test(NAME fuzz_replay_${name}
             COMMAND fuzz_${name} ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
    set_tests_properties(fuzz_replay_${name} PROPERTIES TIMEOUT 600)
  endif()
endfunction()
