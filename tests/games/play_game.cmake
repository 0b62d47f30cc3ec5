# Builds one test game folder with quillon-pack, plays it with quillon headless in a
# fresh working folder, and compares what it did with the folder's expectations:
#   expected.txt          the game's standard output (required)
#   expected_status       the runner's exit status (default 0)
#   expected_stderr.txt   the runner's standard error, when given
#   expected_files/NAME   NAME in the working folder afterwards, byte for byte
#   expected_gone.txt     names (one a line) that must not exist afterwards
#   dialog_answers.txt    the answers the game's dialogs get (QUILLON_DIALOG_ANSWERS)
# Called as: cmake -DPACK=... -DRUNNER=... -DGAME=folder -DWORK=folder -P play_game.cmake
# [-DEXPECT=folder]: the expectations live elsewhere (the examples keep none of their own).
# [-DENGINE=tree]: the game's code runs on the tree walker, the reference of the compiled engine.
cmake_minimum_required(VERSION 3.25)
if(NOT DEFINED EXPECT)
  set(EXPECT "${GAME}")
endif()

set(ENV{SDL_VIDEODRIVER} offscreen)
set(ENV{ALSOFT_DRIVERS} null)
set(ENV{QUILLON_TEST} 1)
if(DEFINED ENGINE)
  set(ENV{QUILLON_CODE_ENGINE} "${ENGINE}")
else()
  unset(ENV{QUILLON_CODE_ENGINE})
endif()
if(EXISTS "${GAME}/dialog_answers.txt")
  set(ENV{QUILLON_DIALOG_ANSWERS} "${GAME}/dialog_answers.txt")
endif()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

execute_process(COMMAND "${PACK}" build "${GAME}" -o "${WORK}/game.qlg"
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "quillon-pack build failed (${status}):\n${out}${err}")
endif()

execute_process(COMMAND "${RUNNER}" game.qlg WORKING_DIRECTORY "${WORK}"
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)

set(failures "")
set(want_status 0)
if(EXISTS "${EXPECT}/expected_status")
  file(STRINGS "${EXPECT}/expected_status" want_status LIMIT_COUNT 1)
endif()
if(NOT status STREQUAL want_status)
  string(APPEND failures "exit status: got '${status}', expected '${want_status}'\n")
endif()

file(READ "${EXPECT}/expected.txt" want_out)
if(NOT out STREQUAL want_out)
  string(APPEND failures "standard output differs\n--- got:\n${out}--- expected:\n${want_out}---\n")
endif()

if(EXISTS "${EXPECT}/expected_stderr.txt")
  file(READ "${EXPECT}/expected_stderr.txt" want_err)
  if(NOT err STREQUAL want_err)
    string(APPEND failures "standard error differs\n--- got:\n${err}--- expected:\n${want_err}---\n")
  endif()
endif()

file(GLOB want_files RELATIVE "${EXPECT}/expected_files" "${EXPECT}/expected_files/*")
foreach(name ${want_files})
  if(NOT EXISTS "${WORK}/${name}")
    string(APPEND failures "the game did not leave ${name}\n")
    continue()
  endif()
  file(READ "${WORK}/${name}" got HEX)
  file(READ "${EXPECT}/expected_files/${name}" want HEX)
  if(NOT got STREQUAL want)
    file(READ "${WORK}/${name}" got)
    string(APPEND failures "${name} differs; it holds:\n${got}\n")
  endif()
endforeach()

if(EXISTS "${EXPECT}/expected_gone.txt")
  file(STRINGS "${EXPECT}/expected_gone.txt" gone)
  foreach(name ${gone})
    if(EXISTS "${WORK}/${name}")
      string(APPEND failures "${name} is still there\n")
    endif()
  endforeach()
endif()

if(failures)
  message(FATAL_ERROR "${failures}standard error was:\n${err}")
endif()
