#!/usr/bin/env bash
# CPU time of a process's threads in nanoseconds, from the first field of each thread's
# /proc/<pid>/task/<tid>/schedstat. Sourced:
#   thread_cpu PID                 prints "tid nanoseconds" for each thread alive now
#   thread_cpu_between BEFORE AFTER  the nanoseconds spent between two such listings (files): a
#                                  thread in both counts its difference, a thread new in AFTER all
#                                  of its time. A thread that ended between them is left out, with
#                                  what it spent after BEFORE, so the sum is never negative.
thread_cpu() {
  local task
  for task in /proc/"$1"/task/*; do
    printf '%s %s\n' "${task##*/}" "$(cut -d' ' -f1 "$task/schedstat" 2>/dev/null || echo 0)"
  done 2>/dev/null
}

thread_cpu_between() {
  awk 'NR == FNR {before[$1] = $2; next} {s += $2 - (($1 in before) ? before[$1] : 0)} END {printf "%.0f", s}' \
    "$1" "$2"
}
