# kddprint's own command line: --help prints the usage and ends well, an
# unknown option is named and ends badly; neither needs a display.
execute_process(COMMAND ${EXE} --help OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT out MATCHES "用法：kddprint" OR NOT out MATCHES "--no-splash")
  message(FATAL_ERROR "--help gave ${rc}:\n${out}\n${err}")
endif()

execute_process(COMMAND ${EXE} --no-splash --bogus OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(rc EQUAL 0 OR NOT err MATCHES "--bogus" OR err MATCHES "--no-splash")
  message(FATAL_ERROR "an unknown option gave ${rc}:\n${out}\n${err}")
endif()
