#!/usr/bin/env bash
# The rule by which scripts/wine-run starts a Windows test program once more
# (scripts/wine-could-not-start), over what wine 8 and the test programs wrote when they ended.
set -uo pipefail
rule="$(dirname "$0")/../../scripts/wine-could-not-start"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# row EXPECTED WHAT STATUS STDOUT STDERR
row ()
{
    printf '%s' "$4" >"$scratch/out"
    printf '%s' "$5" >"$scratch/err"
    [ -z "$5" ] || echo >>"$scratch/err"
    got=keep
    "$rule" "$3" "$scratch/out" "$scratch/err" && got=restart
    if [ "$got" != "$1" ]; then
        echo "FAILED: $2: expected $1, the rule said $got"
        failures=$((failures + 1))
    fi
}

row restart 'the shared user data page taken, before the first thread exists' 1 '' \
    'err:virtual:virtual_alloc_first_teb wine: failed to map the shared user data: c0000018'
row restart 'the same with a thread number' 1 '' \
    '0024:err:virtual:virtual_alloc_first_teb wine: failed to map the shared user data: c0000018'
row restart 'a library not found' 53 '' \
    '0384:err:module:import_dll Library gone.dll (which is needed by L"Z:\\build\\windows\\test\\KlangwolkendeckeTests.exe") not found
0384:err:module:LdrInitializeThunk Importing dlls for L"Z:\\build\\windows\\test\\KlangwolkendeckeTests.exe" failed, status c0000135'
row restart 'the program file not opened' 53 '' \
    'wine: failed to open "/build/windows/test/KlangwolkendeckeTests.exe": c0000135'
row restart 'kernel32 not loaded' 1 '' \
    'wine: could not load kernel32.dll, status c0000135'

row keep 'a program that passed' 0 '[  PASSED  ] 1 test.' ''
row keep 'a test that failed, with wine errors beside it' 1 \
    '[  FAILED  ] PresetFiles.AnswerAfterTheProcessorIsGoneWritesNothing (210 ms)' \
    '002c:err:wineboot:process_run_key Error running cmd L"C:\\windows\\system32\\winemenubuilder.exe -a -r" (126).'
row keep 'a start-up check in the program' 1 '' \
    'TEST ISOLATION FAILED: no private network namespace. Refusing to run tests unisolated.'
row keep 'a start-up check after wine errors' 1 '' \
    '002c:err:wineboot:process_run_key Error running cmd L"C:\\windows\\system32\\winemenubuilder.exe -a -r" (126).
TEST ISOLATION FAILED: no private network namespace. Refusing to run tests unisolated.'
row keep 'a crash before the first line' 5 '' \
    'wine: Unhandled page fault on write access to 0000000000000000 at address 0000000140001539 (thread 036c), starting debugger...
036c:err:seh:start_debugger Couldn'"'"'t start debugger L"winedbg --auto 860 48" (126)
Read the Wine Developers Guide on how to set up winedbg or another debugger'
row keep 'an end with no words at all' 1 '' ''
row keep 'a program that did not end within the limit' 124 '' \
    '0024:err:virtual:virtual_alloc_first_teb wine: failed to map the shared user data: c0000018'

exit $((failures > 0))
