# Runs kddprint-recognize --jsonl on cli_input.jsonl against a scratch copy
# of the delivered program folder and checks every output line.
file(REMOVE_RECURSE ${WORK})
file(COPY ${DELIVERED}/Data DESTINATION ${WORK})

execute_process(COMMAND ${EXE} --jsonl --folder ${WORK}
  INPUT_FILE ${INPUT} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 1)
  message(FATAL_ERROR "exit code ${rc}, expected 1 (some records failed)\n${err}")
endif()

string(REGEX REPLACE "\n$" "" out "${out}")
string(REPLACE ";" "\\;" out "${out}")
string(REPLACE "\n" ";" lines "${out}")
list(LENGTH lines count)
if(NOT count EQUAL 6)
  message(FATAL_ERROR "expected 6 output lines (blank input line skipped), got ${count}:\n${out}")
endif()

function(expect line_index expected)
  list(GET lines ${line_index} line)
  string(JSON actual ERROR_VARIABLE json_error GET "${line}" ${ARGN})
  if(json_error OR NOT actual STREQUAL expected)
    message(FATAL_ERROR "line ${line_index}: ${ARGN} is '${actual}' (${json_error}), expected '${expected}'\n${line}")
  endif()
endfunction()

expect(0 "张三" fields contact text)
expect(0 "0571-88886666" fields telephone text)
expect(0 "13812345678" fields mobile text)
expect(0 "杭州市" fields city text)
expect(0 "文三路100号" fields address text)
expect(0 "310000" fields postcode text)
expect(0 "浙江省" fields province candidates 0)
expect(1 "2" line)
expect(2 "4" line)
expect(2 "missing \"text\"" error)
# Bare LF line breaks are read as the memo's CR LF, so no field runs into
# the next line (no 市 anywhere: the city stays empty).
expect(3 "杭州明远贸易有限公司" fields unit text)
expect(3 "江南大道588号" fields address text)
expect(3 "滨江区" fields town text)
expect(3 "" fields city text)
expect(4 "6" line)
# Half of a surrogate pair (a broken emoji) reads as U+FFFD; the rest is
# recognised as usual.
expect(5 "王小明" fields contact text)
expect(5 "13912345678" fields mobile text)
expect(5 "杭州市" fields city text)

execute_process(COMMAND ${EXE} --no-replacements "姓名:王小明"
  OUTPUT_VARIABLE plain RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT plain MATCHES "联系人:王小明\n")
  message(FATAL_ERROR "plain mode gave ${rc}:\n${plain}")
endif()
