# Rewrites a 32-bit DLL's import library so that callers compiled with stdcall declarations
# (which refer to Name@bytes) import the undecorated names the DLL exports under --kill-at.
# ld's own import library under --kill-at carries only undecorated symbols.
# Arguments: DEF (written by ld --output-def: "Name = Name@bytes"), DLLTOOL, DLL_NAME, IMPLIB.
file(READ "${DEF}" exports)
string(REGEX REPLACE "([A-Za-z0-9_]+) = ([A-Za-z0-9_]+@[0-9]+)" "\\2" decorated "${exports}")
file(WRITE "${DEF}.decorated" "${decorated}")
execute_process(COMMAND "${DLLTOOL}" --kill-at --input-def "${DEF}.decorated" --output-lib "${IMPLIB}" --dllname "${DLL_NAME}"
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "dlltool failed for ${DLL_NAME}: ${result}")
endif()
