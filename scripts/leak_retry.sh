# Sourced by sanitize.sh. retry_leak_check REPORTS COMMAND...: runs the leak check COMMAND, whose
# LeakSanitizer reports go to REPORTS/leaks.*. LeakSanitizer's own tracer sometimes fails at a
# process's exit ("Tracer caught signal 11", "LeakSanitizer has encountered a fatal error"): that
# process was not checked, so the check runs again, three times at most, while those are the only
# reports; any other report stays in REPORTS for the caller. Returns the worst exit code of all
# the attempts: a test that failed in any attempt fails the run, a rerun only gets the check done.
retry_leak_check() {
  local reports=$1 attempt code worst=0
  shift
  for attempt in 1 2 3; do
    code=0
    "$@" || code=$?
    [ "$code" -le "$worst" ] || worst=$code
    compgen -G "$reports/leaks.*" > /dev/null && [ "$attempt" -lt 3 ] || break
    if grep -qv -e 'LeakSanitizer has encountered a fatal error' -e '^==[0-9]*==HINT: ' \
        -e '^Tracer caught signal' -e '^$' "$reports"/leaks.*; then
      break
    fi
    echo "sanitize.sh: LeakSanitizer's tracer failed, the leak check again:" >&2
    cat "$reports"/leaks.* >&2
    rm -f "$reports"/leaks.*
  done
  return "$worst"
}
