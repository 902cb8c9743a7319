# Sourced by the command-line tests: check NAME EXPECTED ACTUAL prints "ok"
# or "FAIL" with both sides shown by od (CHECK_OD_FORMAT, default -c; -tx1
# shows every byte, a carriage return too) and counts the failures in
# $failures, which the test ends on.
failures=0

check() {  # name expected actual
  if [ "$2" == "$3" ]; then
    echo "ok   $1"
  else
    echo "FAIL $1"
    echo "  expected: $(printf '%s' "$2" | od -An "${CHECK_OD_FORMAT:--c}" | tr -s ' ')"
    echo "  actual:   $(printf '%s' "$3" | od -An "${CHECK_OD_FORMAT:--c}" | tr -s ' ')"
    failures=$((failures + 1))
  fi
}
