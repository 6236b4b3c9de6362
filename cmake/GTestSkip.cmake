# When CTest counts a gtest suite as skipped: every case it ran skipped
# (a window suite without a display, a check root cannot make) and none
# failed. gtest ends such a run with "[  PASSED  ] 0 tests." and the list of
# the skipped cases alone; a suite with a failed case lists those after
# them, and a CTest skip rule wins over the exit code, so the rule must not
# match then (with "[  PASSED  ] 0 tests." alone it did: a suite whose
# every case failed was reported skipped and the run green).
set(_nl "\n")
set(VANTREL_GTEST_SKIP_REGEX
    "\\[  PASSED  \\] 0 tests\\.${_nl}\\[  SKIPPED \\] [0-9]+ tests?, listed below:${_nl}(\\[  SKIPPED \\] [^${_nl}]*${_nl})*([^[]|$)")
unset(_nl)
