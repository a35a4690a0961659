# Lists every test's time and limit from the files tools/test.sh leaves in
# TIMES_DIR, in TIMES_DIR/tests.tsv, one line a test: seconds, limit in
# seconds and name, split by tabs, for the test command's closing report.
# Run as
#   cmake -DTIMES_DIR=<folder> -P tools/test_times.cmake
#
# - <run>.ctest.json (ctest --show-only=json-v1) with <run>.junit.xml
#   (ctest --output-junit) and <run>.label: a ctest run; each test's limit is
#   its TIMEOUT property, or the run's --timeout (the label file's second
#   line) where it has none.
# - <process>.gtest.xml (--gtest_output=xml) with <process>.limit ("<limit>
#   <label>"): a suite's process under `timeout`; each of its tests has the
#   process's limit.
cmake_minimum_required(VERSION 3.20)
if(NOT DEFINED TIMES_DIR)
  message(FATAL_ERROR "TIMES_DIR is not set")
endif()

set(out "")

# An attribute's value from one XML element's text.
function(xml_attribute element name result)
  if(element MATCHES " ${name}=\"([^\"]*)\"")
    set(${result} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  else()
    set(${result} "" PARENT_SCOPE)
  endif()
endfunction()

# The <testcase> elements of an XML file; a semicolon within one (CMake's
# list separator) reads as a comma.
function(xml_elements file result)
  file(READ "${file}" text)
  string(REPLACE ";" "," text "${text}")
  string(REGEX MATCHALL "<testcase [^>]*>" elements "${text}")
  set(${result} "${elements}" PARENT_SCOPE)
endfunction()

file(GLOB ctest_runs "${TIMES_DIR}/*.ctest.json")
foreach(json_file IN LISTS ctest_runs)
  string(REGEX REPLACE "\\.ctest\\.json$" "" run "${json_file}")
  if(NOT EXISTS "${run}.junit.xml")
    continue()
  endif()
  file(STRINGS "${run}.label" label_lines)
  list(GET label_lines 0 label)
  list(GET label_lines 1 default_limit)
  file(READ "${json_file}" json)
  string(JSON count LENGTH "${json}" tests)
  if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
      string(JSON name GET "${json}" tests ${i} name)
      set(limit ${default_limit})
      string(JSON property_count ERROR_VARIABLE no_properties LENGTH "${json}" tests ${i} properties)
      if(NOT no_properties AND property_count GREATER 0)
        math(EXPR last_property "${property_count} - 1")
        foreach(p RANGE ${last_property})
          string(JSON property GET "${json}" tests ${i} properties ${p} name)
          if(property STREQUAL "TIMEOUT")
            string(JSON limit GET "${json}" tests ${i} properties ${p} value)
          endif()
        endforeach()
      endif()
      string(MAKE_C_IDENTIFIER "${name}" key)
      set(limit_of_${key} ${limit})
    endforeach()
  endif()
  xml_elements("${run}.junit.xml" cases)
  foreach(element IN LISTS cases)
    xml_attribute("${element}" name name)
    xml_attribute("${element}" time seconds)
    string(MAKE_C_IDENTIFIER "${name}" key)
    set(limit ${default_limit})
    if(DEFINED limit_of_${key})
      set(limit ${limit_of_${key}})
    endif()
    string(APPEND out "${seconds}\t${limit}\t${name} (${label})\n")
  endforeach()
endforeach()

file(GLOB processes "${TIMES_DIR}/*.gtest.xml")
foreach(xml_file IN LISTS processes)
  string(REGEX REPLACE "\\.gtest\\.xml$" "" process "${xml_file}")
  file(STRINGS "${process}.limit" limit_line LIMIT_COUNT 1)
  string(REGEX MATCH "^[0-9]+" limit "${limit_line}")
  string(REGEX REPLACE "^[0-9]+ " "" label "${limit_line}")
  xml_elements("${xml_file}" cases)
  foreach(element IN LISTS cases)
    xml_attribute("${element}" name name)
    xml_attribute("${element}" classname suite)
    xml_attribute("${element}" time seconds)
    string(APPEND out "${seconds}\t${limit}\t${suite}.${name} (${label})\n")
  endforeach()
endforeach()

file(WRITE "${TIMES_DIR}/tests.tsv" "${out}")
