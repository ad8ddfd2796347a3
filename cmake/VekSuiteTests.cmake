# Run by ctest before the tests (see vek_gtest_suites in vek.cmake): lists the cases of one
# GoogleTest executable and writes a ctest file with its suites as ctest tests.
#
# Starting a sanitizer build of a test executable costs about as much as a typical case, and
# most suites take less than their start: short suites share one process, in alphabetical runs
# of at most GROUP_CASES cases, and a ctest test named by its suites joined with "+" (so
# `ctest -R <suite>` still finds it, and gtest's output names a failing suite and case). Suites
# matching ALONE, each a start-up of the application or as long, keep a process of their own.
# Suites matching FIRST (a minute or more on two cores) keep one too, and a fresh tree starts
# them before every other test, so none is left running alone at the end.

# A bracket argument that survives any text inside it.
function(vek_suite_quote value out)
  set(eq "=")
  while("${value}" MATCHES "]${eq}]")
    string(APPEND eq "=")
  endwhile()
  set(${out} "[${eq}[${value}]${eq}]" PARENT_SCOPE)
endfunction()

# Writes add_test and set_tests_properties for one ctest test running the cases `filter`
# selects; `cases` is how many run, which sizes the time-out and tells a suite whose every
# case skipped itself (ctest then reports it skipped) from one where some ran.
function(vek_suite_add_test name filter cases disabled cost)
  vek_suite_quote("${name}" qname)
  vek_suite_quote("${_EXECUTABLE}" qexe)
  vek_suite_quote("${_WORKING_DIR}" qdir)
  vek_suite_quote("--gtest_filter=${filter}" qfilter)
  # A safety net against a hung case, not a speed check: one case takes up to half a
  # minute on a loaded two-core machine. A suite in a process of its own may hold cases of
  # minutes (a whole long ledger under the sanitizers), so it starts from twice the base.
  set(base 300)
  if(ARGC GREATER 5)
    set(base ${ARGV5})
  endif()
  math(EXPR timeout "${base} + 60 * ${cases}")
  if(cases EQUAL 1)
    set(skipped "\\[  SKIPPED \\] 1 test, listed below:")
  else()
    set(skipped "\\[  SKIPPED \\] ${cases} tests, listed below:")
  endif()
  vek_suite_quote("${skipped}" qskipped)
  string(APPEND script
    "add_test(${qname} ${qexe} ${qfilter})\n"
    "set_tests_properties(${qname} PROPERTIES WORKING_DIRECTORY ${qdir} TIMEOUT ${timeout}"
    " SKIP_REGULAR_EXPRESSION ${qskipped} COST ${cost}")
  if(_ENVIRONMENT)
    vek_suite_quote("${_ENVIRONMENT}" qenv)
    string(APPEND script " ENVIRONMENT ${qenv}")
  endif()
  if(disabled)
    string(APPEND script " DISABLED TRUE")
  endif()
  string(APPEND script ")\n")
  set(script "${script}" PARENT_SCOPE)
endfunction()

# One ctest test for the suites that follow `cases` (how many cases they run together).
function(vek_suite_add_group cases)
  if(ARGN)
    list(JOIN ARGN "+" name)
    list(TRANSFORM ARGN APPEND ".*" OUTPUT_VARIABLE filters)
    list(JOIN filters ":" filter)
    vek_suite_add_test("${name}" "${filter}" ${cases} OFF ${_COST})
    set(script "${script}" PARENT_SCOPE)
  endif()
endfunction()

function(vek_write_suite_tests)
  cmake_parse_arguments("" "" "EXECUTABLE;WORKING_DIR;CTEST_FILE;DISCOVERY_TIMEOUT;COST;ALONE;FIRST;GROUP_CASES"
                        "ENVIRONMENT" ${ARGN})
  execute_process(
    COMMAND "${_EXECUTABLE}" --gtest_list_tests
    WORKING_DIRECTORY "${_WORKING_DIR}"
    TIMEOUT ${_DISCOVERY_TIMEOUT}
    OUTPUT_VARIABLE output
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${_EXECUTABLE} failed (${result}):\n${output}")
  endif()

  # Parameter values follow a "  # " and may hold any character; names never do.
  string(REGEX REPLACE "  #[^\n]*" "" output "${output}")
  string(REPLACE ";" "" output "${output}")
  string(REPLACE "\n" ";" lines "${output}")

  # Suites in listing order, each with its cases.
  set(suites "")
  set(suite "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([A-Za-z0-9_/]+)\\.$")
      set(suite "${CMAKE_MATCH_1}")
      list(APPEND suites "${suite}")
      set(cases_${suite} "")
    elseif(line MATCHES "^  ([A-Za-z0-9_/]+)$" AND NOT suite STREQUAL "")
      list(APPEND cases_${suite} "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  if(NOT suites)
    message(FATAL_ERROR "${_EXECUTABLE} listed no tests:\n${output}")
  endif()

  set(script "")
  # FIRST given empty leaves _FIRST unset, whose bare name would read as a text.
  set(first "${_FIRST}")
  set(group "")
  set(group_cases 0)
  # Alphabetical, so a reordered unity batch leaves the groups (and their recorded costs) as
  # they were.
  list(SORT suites)
  foreach(suite IN LISTS suites)
    # gtest leaves DISABLED_ cases out of a wildcard filter.
    set(enabled ${cases_${suite}})
    list(FILTER enabled EXCLUDE REGEX "^DISABLED_")
    list(LENGTH enabled count)
    if(count EQUAL 0 OR suite MATCHES "^([A-Za-z0-9_]+/)?DISABLED_")
      vek_suite_add_test("${suite}" "${suite}.*" 1 ON ${_COST})
    elseif(first AND suite MATCHES "${first}")
      vek_suite_add_test("${suite}" "${suite}.*" ${count} OFF 1000 600)
    elseif((NOT _ALONE STREQUAL "" AND suite MATCHES "${_ALONE}") OR count GREATER_EQUAL _GROUP_CASES)
      # Without the timings of an earlier run, the suites that start the application go
      # before the groups, so none of them is left to run alone at the end.
      set(cost ${_COST})
      if(cost LESS 10)
        set(cost 10)
      endif()
      vek_suite_add_test("${suite}" "${suite}.*" ${count} OFF ${cost} 600)
    else()
      math(EXPR after "${group_cases} + ${count}")
      if(after GREATER _GROUP_CASES)
        vek_suite_add_group(${group_cases} ${group})
        set(group "")
        set(after ${count})
      endif()
      list(APPEND group "${suite}")
      set(group_cases ${after})
    endif()
  endforeach()
  vek_suite_add_group(${group_cases} ${group})
  file(WRITE "${_CTEST_FILE}" "${script}")
endfunction()
