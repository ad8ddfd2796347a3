# Helpers shared by every library folder.
#
# vek_library(<name> [UNITY_BATCH n]) makes a static library from every .cpp below the
# calling folder except tests/ and bench/, so adding a source file needs no CMake change.
# vek_tests(<name> [UNITY_BATCH n] [COST n] [ALONE regex] [FIRST regex] LIBS ...) makes one
# test executable from tests/*.cpp, compiled in unity batches (of eight by default) like the
# libraries, and registers its tests with vek_gtest_suites. A test file may
# share a batch with any of its neighbours, so the helpers of its anonymous namespace take
# names no other test file of the executable gives its own in the same namespace, and its
# using-directives (but the literal ones) open nothing that changes how a neighbour reads.
# vek_gtest_suites(<target> [COST n] [ALONE regex] [FIRST regex]) registers the GoogleTest
# suites of <target> as ctest tests, listed when ctest starts: short suites together, a few
# seconds' worth in each test, and the suites matching ALONE (besides any named ...EndToEnd)
# one test each. COST is each test's ctest cost: a run without the timings of an earlier one
# (a fresh build) starts the slow tests first, not last. The suites matching FIRST, a minute
# or more each, start before any other.
# vek_bench(<name> [DIR dir] [SOURCES ...] LIBS ...) makes one benchmark executable from
# <dir>/*.cpp (bench/ by default) plus the extra sources.
# vek_unity_groups(<name> GROUP <group> <file>... [GROUP ...]) batches a library by
# compile cost instead of file order: each named group is one batch, and every other
# source joins the groups in turn, so a new file is batched without a CMake change.
# vek_precompile(<name> [QT] [GTEST] [QTEST]) precompiles the standard library headers, and
# the Qt, gtest and QtTest headers asked for, once for the target instead of once a batch.

function(vek_library name)
  cmake_parse_arguments(ARG "" "UNITY_BATCH" "" ${ARGN})
  # Relative paths, so a checkout inside a folder named tests or bench still builds.
  file(GLOB_RECURSE sources RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  list(FILTER sources EXCLUDE REGEX "(^|/)(tests|bench)/")
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  if(NOT ARG_UNITY_BATCH)
    set(ARG_UNITY_BATCH 12)
  endif()
  set_target_properties(${name} PROPERTIES
    UNITY_BUILD ${VEK_UNITY}
    UNITY_BUILD_BATCH_SIZE ${ARG_UNITY_BATCH}
    POSITION_INDEPENDENT_CODE ON)
  # A helper a file does not declare in a header stays file-local.
  target_compile_options(${name} PRIVATE -Wmissing-declarations)
endfunction()

function(vek_unity_groups name)
  set(groups)
  set(group)
  set(listed)
  foreach(arg IN LISTS ARGN)
    if(arg STREQUAL "GROUP")
      set(group "")
    elseif(group STREQUAL "")
      set(group "${arg}")
      list(APPEND groups "${arg}")
    else()
      if(NOT EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${arg}")
        message(FATAL_ERROR "vek_unity_groups: no source ${arg}")
      endif()
      set_source_files_properties("${arg}" PROPERTIES UNITY_GROUP "${group}")
      list(APPEND listed "${arg}")
    endif()
  endforeach()
  list(LENGTH groups group_count)
  get_target_property(sources ${name} SOURCES)
  set(turn 0)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.cpp$" OR source IN_LIST listed)
      continue()
    endif()
    get_source_file_property(skip "${source}" SKIP_UNITY_BUILD_INCLUSION)
    if(skip)
      continue()
    endif()
    list(GET groups ${turn} g)
    set_source_files_properties("${source}" PROPERTIES UNITY_GROUP "${g}")
    math(EXPR turn "(${turn} + 1) % ${group_count}")
  endforeach()
  set_target_properties(${name} PROPERTIES UNITY_BUILD_MODE GROUP)
endfunction()

# vek_folder_batches(<name> <size> [FOLDER <folder> <size>]...) batches a library folder by
# folder: each folder below the wing (kit/charts, pages/chart with its subfolders) is cut into
# batches of up to <size> files, and the wing's folders too small for half a batch share
# batches of the wing. A folder named with FOLDER keeps batches of its own of the size given (for
# files that take much memory to compile); the wing named so sizes the batches its small folders
# share. The flat tests/ folder of a test target is cut the same way by the first word of each
# file's name (chart_, settings_, ...). A new file moves only its own folder's batches, and a
# file-local helper meets only the helpers of files beside it. With REACHING <size> <regex>, the
# files of the tests/ words too small for a group of their own whose #include lines match <regex>
# (headers that bring much of the window with them) share batches of <size> apart from the rest.
function(vek_folder_batches name size)
  math(EXPR small "${size} / 2")
  set(own)
  set(reach_size "")
  set(reach_regex "")
  set(expect "")
  foreach(arg IN LISTS ARGN)
    if(arg STREQUAL "FOLDER")
      set(expect folder)
    elseif(arg STREQUAL "REACHING")
      set(expect reach_size)
    elseif(expect STREQUAL "reach_size")
      set(reach_size ${arg})
      set(expect reach_regex)
    elseif(expect STREQUAL "reach_regex")
      set(reach_regex "${arg}")
      set(expect "")
    elseif(expect STREQUAL "folder")
      string(REPLACE "/" "_" folder "${arg}_")
      list(APPEND own ${folder})
      set(expect size)
    elseif(expect STREQUAL "size")
      set(size_${folder} ${arg})
      set(expect "")
    endif()
  endforeach()
  get_target_property(sources ${name} SOURCES)
  set(keys)
  foreach(source IN LISTS sources)
    if(IS_ABSOLUTE "${source}")
      # A test target's globbed files are absolute; generated files stay out of the batches.
      string(FIND "${source}" "${CMAKE_CURRENT_SOURCE_DIR}/" at)
      if(NOT at EQUAL 0)
        continue()
      endif()
      file(RELATIVE_PATH source "${CMAKE_CURRENT_SOURCE_DIR}" "${source}")
    endif()
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    get_source_file_property(skip "${source}" SKIP_UNITY_BUILD_INCLUSION)
    if(skip)
      continue()
    endif()
    if(source MATCHES "^tests/[^/]+$")
      string(REGEX MATCH "^tests/[^_./]+" key "${source}")
      string(APPEND key "/")
    else()
      string(REGEX MATCH "^[^/]+(/[^/]+)?/" key "${source}")
    endif()
    if(key STREQUAL "")
      set(key "top/")
    endif()
    string(REPLACE "/" "_" key "${key}")
    list(APPEND keys ${key})
    list(APPEND "files_${key}" "${source}")
  endforeach()
  list(REMOVE_DUPLICATES keys)
  # Folders too small for half a batch join their wing's.
  set(groups)
  foreach(key IN LISTS keys)
    list(LENGTH "files_${key}" count)
    string(REGEX MATCH "^[^_]+_" wing "${key}")
    if(count LESS small AND NOT key STREQUAL wing AND NOT key IN_LIST own)
      foreach(file IN LISTS "files_${key}")
        set(into ${wing})
        if(reach_regex AND file MATCHES "^tests/")
          file(STRINGS "${CMAKE_CURRENT_SOURCE_DIR}/${file}" reached REGEX "^#include \"(${reach_regex})")
          if(reached)
            # Two underscores: no word of a file name makes this key.
            set(into "${wing}_reaching_")
            set(size_${into} ${reach_size})
          endif()
        endif()
        list(APPEND "files_${into}" "${file}")
        list(APPEND groups ${into})
      endforeach()
    else()
      list(APPEND groups ${key})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES groups)
  foreach(group IN LISTS groups)
    set(files ${files_${group}})
    set(most ${size})
    if(DEFINED size_${group})
      set(most ${size_${group}})
    endif()
    list(LENGTH files count)
    math(EXPR batches "(${count} + ${most} - 1) / ${most}")
    set(index 0)
    foreach(file IN LISTS files)
      # Even batches, so a folder of 17 is two of eight and nine rather than sixteen and one.
      math(EXPR batch "${index} * ${batches} / ${count}")
      set_source_files_properties("${file}" PROPERTIES UNITY_GROUP "${group}${batch}")
      math(EXPR index "${index} + 1")
    endforeach()
  endforeach()
  set_target_properties(${name} PROPERTIES UNITY_BUILD_MODE GROUP)
endfunction()

# vek_test_paths(<target> <key> <path> ...) records paths a test executable reads with
# vek::test::recorded_path(<key>).
function(vek_test_paths name)
  while(ARGN)
    list(POP_FRONT ARGN key value)
    set_property(TARGET ${name} APPEND PROPERTY VEK_TEST_PATHS "${key} ${value}")
  endwhile()
endfunction()

# vek_test_code(<target>) compiles a target of test code (test files, the gallery's sheets)
# with lighter sanitizer checks. Test bodies run once, so their address checks call the
# sanitizer's routines instead of being inlined at every access: the same checks, and a batch
# compiles in about a tenth less. The undefined-behaviour checks belong to the code under test,
# which its libraries compile with them; in the test files they cost a third of each batch's
# compile time. So do the redzones around a test body's own locals (a sixth more): heap and
# global accesses stay checked, and the libraries keep every check.
function(vek_test_code name)
  if(VEK_SANITIZE)
    target_compile_options(${name} PRIVATE --param=asan-instrumentation-with-call-threshold=0
                           -fno-sanitize=undefined --param=asan-stack=0
                           -fno-sanitize-address-use-after-scope)
  endif()
endfunction()

function(vek_tests name)
  cmake_parse_arguments(ARG "" "UNITY_BATCH;COST;ALONE;FIRST" "LIBS" ${ARGN})
  if(NOT VEK_TESTS)
    return()
  endif()
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} vek_test_data_dir GTest::gtest GTest::gmock
                        GTest::gtest_main)
  # Paths are read beside the executable, not compiled in: a path on the compile line kept the
  # compiler cache from serving one checkout's test objects to another.
  vek_test_paths(${name} data "${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
  file(GENERATE OUTPUT "$<TARGET_FILE:${name}>.paths"
       CONTENT "$<JOIN:$<TARGET_PROPERTY:${name},VEK_TEST_PATHS>,\n>\n")
  # Batches share the parsing of gtest and the fixtures, and the code of the fixtures' inline
  # functions; past eight files a batch got no cheaper and only longer to rebuild.
  if(NOT ARG_UNITY_BATCH)
    set(ARG_UNITY_BATCH 8)
  endif()
  set_target_properties(${name} PROPERTIES UNITY_BUILD ${VEK_UNITY} UNITY_BUILD_BATCH_SIZE ${ARG_UNITY_BATCH})
  vek_test_code(${name})
  vek_gtest_suites(${name} COST "${ARG_COST}" ALONE "${ARG_ALONE}" FIRST "${ARG_FIRST}")
endfunction()

# Like CMake's gtest_discover_tests in PRE_TEST mode, so a build never runs a test executable,
# but one process per suite or run of short suites: starting a sanitizer build costs about as
# much as a typical case.
function(vek_gtest_suites target)
  cmake_parse_arguments(ARG "" "COST;ALONE;FIRST" "" ${ARGN})
  if(NOT ARG_COST)
    set(ARG_COST 0)
  endif()
  set(alone "EndToEnd$")
  if(ARG_ALONE)
    string(APPEND alone "|${ARG_ALONE}")
  endif()
  set(script "${PROJECT_SOURCE_DIR}/cmake/VekSuiteTests.cmake")
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}")
  set(tests_file "${base}_suites.cmake")
  set(exe "$<TARGET_FILE:${target}>")
  # Listing the tests starts a sanitizer build of the executable; on a loaded machine that
  # takes longer than CMake's 5 s default.
  string(CONCAT content
    "if(EXISTS [==[${exe}]==])\n"
    "  if(NOT EXISTS [==[${tests_file}]==] OR\n"
    "     NOT [==[${tests_file}]==] IS_NEWER_THAN [==[${exe}]==] OR\n"
    "     NOT [==[${tests_file}]==] IS_NEWER_THAN [==[${script}]==] OR\n"
    "     NOT [==[${tests_file}]==] IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\")\n"
    "    include([==[${script}]==])\n"
    "    vek_write_suite_tests(\n"
    "      EXECUTABLE [==[${exe}]==]\n"
    "      WORKING_DIR [==[${CMAKE_CURRENT_BINARY_DIR}]==]\n"
    "      CTEST_FILE [==[${tests_file}]==]\n"
    "      DISCOVERY_TIMEOUT 120\n"
    "      COST ${ARG_COST}\n"
    "      ALONE [==[${alone}]==]\n"
    "      FIRST [==[${ARG_FIRST}]==]\n"
    "      GROUP_CASES 50\n"
    "      ENVIRONMENT [==[ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1]==]\n"
    "    )\n"
    "  endif()\n"
    "  include([==[${tests_file}]==])\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  file(GENERATE OUTPUT "${base}_include.cmake" CONTENT "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
endfunction()

function(vek_bench name)
  cmake_parse_arguments(ARG "" "DIR" "LIBS;SOURCES" ${ARGN})
  if(NOT VEK_BENCH)
    return()
  endif()
  if(NOT ARG_DIR)
    set(ARG_DIR bench)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  add_dependencies(vek_benches ${name})
endfunction()

# The library headers most batches of the Qt targets include, built once a target (10-13 s). On
# a sample of a third of the batches, the widget library's compiled in 222 s instead of 266 s
# with them, its tests' in 236 s instead of 278 s. app/logic's batches gained under half a
# second each (the standard headers alone parse in 1.6 s, about what loading them costs), so
# the libraries without Qt have none; with gtest, the logic tests' batches gain about two seconds
# each (of about 30 s). Only headers of the system's libraries: a project header here would
# rebuild every batch whenever it changed.
set(VEK_PCH_STD <algorithm> <array> <atomic> <cassert> <chrono> <cmath> <condition_variable>
    <cstddef> <cstdint> <deque> <filesystem> <functional> <map> <memory> <mutex> <optional> <set>
    <shared_mutex> <span> <sstream> <string> <string_view> <unordered_map> <unordered_set>
    <utility> <variant> <vector>)
set(VEK_PCH_QT <QApplication> <QBoxLayout> <QColor> <QEvent> <QFont> <QFontMetricsF> <QImage>
    <QKeyEvent> <QLayout> <QLineEdit> <QMainWindow> <QMouseEvent> <QObject> <QPainter>
    <QPainterPath> <QPixmap> <QPointer> <QResizeEvent> <QScrollArea> <QScrollBar> <QString>
    <QStringList> <QTimer> <QWidget>)

function(vek_precompile name)
  cmake_parse_arguments(ARG "QT;GTEST;QTEST" "" "" ${ARGN})
  if(NOT VEK_PCH OR NOT TARGET ${name})
    return()
  endif()
  set(headers ${VEK_PCH_STD})
  if(ARG_QT)
    list(APPEND headers ${VEK_PCH_QT})
  endif()
  if(ARG_GTEST)
    list(APPEND headers <gtest/gtest.h>)
  endif()
  if(ARG_QTEST)
    list(APPEND headers <QTest>)
  endif()
  target_precompile_headers(${name} PRIVATE ${headers})
endfunction()

# vek_batch(<name> <file>...) compiles files kept out of the target's unity batches as one batch
# of their own: they share the parsing of their headers, and no other batch moves. Without
# unity batches each file compiles alone as before.
function(vek_batch name)
  if(NOT VEK_UNITY OR NOT TARGET ${name})
    return()
  endif()
  get_target_property(count ${name} VEK_BATCH_COUNT)
  if(NOT count)
    set(count 0)
  endif()
  set(content "")
  foreach(file IN LISTS ARGN)
    if(NOT EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${file}")
      message(FATAL_ERROR "vek_batch: no source ${file}")
    endif()
    string(APPEND content "#include \"${CMAKE_CURRENT_SOURCE_DIR}/${file}\"\n")
  endforeach()
  set(batch "${CMAKE_CURRENT_BINARY_DIR}/${name}_batch_${count}.cxx")
  file(CONFIGURE OUTPUT "${batch}" CONTENT "${content}" @ONLY)
  set_source_files_properties(${ARGN} PROPERTIES HEADER_FILE_ONLY ON)
  target_sources(${name} PRIVATE "${batch}")
  set_source_files_properties("${batch}" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  math(EXPR count "${count} + 1")
  set_target_properties(${name} PROPERTIES VEK_BATCH_COUNT ${count})
endfunction()
