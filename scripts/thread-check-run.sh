#!/usr/bin/env bash
# Interactive runs under a thread checker, as a user makes them in a shell
# with job control (bash in a tmux pane): a conversion slowed by strace,
# the window resized during it, stopped with SIGTSTP (SIGSTOP under
# valgrind, which never stops for SIGTSTP), resized while stopped,
# continued with fg, resized again, then left to end with its report; and a
# second one ended by SIGTERM right after a burst of resizes. Fails when
# the checker reports anything, or a run does not end as it should.
#
#   scripts/thread-check-run.sh tsan build-tsan/zembrax      # a -fsanitize=thread build
#   scripts/thread-check-run.sh helgrind build/zembrax       # valgrind --tool=helgrind
set -euo pipefail

checker="$1"
program="$(realpath "$2")"
work="$(mktemp -d)"
socket="$work/tmux.socket"
tmux_() { tmux -S "$socket" "$@"; }
strace_pid=""
cleanup() {
  if [ -n "$strace_pid" ]; then kill "$strace_pid" 2>/dev/null || true; fi
  tmux_ kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

stop=TSTP
case "$checker" in
  tsan)
    run="$program"
    export TSAN_OPTIONS="log_path=$work/report second_deadlock_stack=1"
    ;;
  helgrind)
    run="valgrind --tool=helgrind --error-exitcode=66 --log-file=$work/report.%p"
    run+=" --suppressions=$(realpath "$(dirname "$0")")/helgrind.supp $program"
    stop=STOP
    ;;
  *)
    echo "unknown checker $checker (tsan or helgrind)" >&2
    exit 2
    ;;
esac

# Runs the command every 0.05 s until it succeeds; after 60 s says what
# never happened and fails.
poll() {
  local never="$1" tries=0
  shift
  until "$@"; do
    tries=$((tries + 1))
    if [ "$tries" -gt 1200 ]; then
      echo "$never" >&2
      return 1
    fi
    sleep 0.05
  done
}
pane() { tmux_ capture-pane -p -S -200 -t 0; }
pane_shows() { pane | grep -qF -- "$1"; }
pane_shows_times() { [ "$(pane | grep -cF -- "$1")" -ge "$2" ]; }
tty_has_size() { [ "$(stty size <"$1")" = "$2" ]; }
# Polls the pane (its scrollback too) until it holds text.
wait_for() {
  if ! poll "the pane never showed: $1" pane_shows "$1"; then
    pane >&2
    return 1
  fi
}
# Waits until the process is gone.
wait_gone() { poll "process $1 did not end" test ! -e "/proc/$1"; }
# Waits until the pane holds text at least count times.
wait_count() { poll "the pane never showed $2 times: $1" pane_shows_times "$1" "$2"; }
# Waits until the pane's terminal has the size (rows columns) tmux was asked for.
wait_size() {
  local tty
  tty="$(tmux_ display-message -p -t 0 '#{pane_tty}')"
  poll "the pane never got the size $1" tty_has_size "$tty" "$1"
}
type_line() { tmux_ send-keys -t 0 -l "$1" && tmux_ send-keys -t 0 Enter; }
resize() { tmux_ resize-window -t 0 -x "$1" -y "$2"; }
# Starts run number n converting BIG.COM into the file, each of its reads
# slowed by strace so that it is still running for what follows; sets pid
# and strace_pid.
start_slowed() {
  type_line "sh -c 'echo \$\$ > pid$1; exec $run big $2'"
  wait_for "translating in file $3..."
  pid="$(cat "$work/pid$1")"
  strace -o /dev/null -f -p "$pid" -e trace=pread64 -e inject=pread64:delay_enter=5000:when=1+ &
  strace_pid=$!
}

head -c 3000000 /dev/urandom >"$work/BIG.COM"
tmux_ -f /dev/null new-session -d -x 80 -y 25 -c "$work" "env PS1='$ ' bash --norc --noprofile -i"
tmux_ set-option -g status off
wait_for '$'

# 1: resized, stopped, resized, continued, resized, then to its end.
start_slowed 1 out.bas OUT.BAS
for size in "80 12" "100 30" "80 8" "120 40" "80 25"; do
  # shellcheck disable=SC2086
  resize $size
  wait_for 'translating in file OUT.BAS...'
done
kill -"$stop" "$pid"
wait_for 'Stopped'
resize 80 15
resize 90 30
# fg once the terminal has its size, and the next sizes once the block is
# drawn anew below the shell's lines (sizes changed in between are another
# matter, the same before this check existed).
wait_size "30 90"
type_line fg
wait_count 'translating in file OUT.BAS...' 2
for size in "80 20" "80 40" "80 25"; do
  # shellcheck disable=SC2086
  resize $size
done
kill "$strace_pid"
wait "$strace_pid" || true
strace_pid=""
wait_for 'data transfer correct terminated (3000000).'
wait_gone "$pid"

# 2: a burst of resizes, then SIGTERM at once: the run dies of it.
start_slowed 2 out2.bas OUT2.BAS
for size in "80 12" "80 30" "100 8" "80 40" "80 25"; do
  # shellcheck disable=SC2086
  resize $size
done
kill -TERM "$pid"
wait_gone "$pid"
wait "$strace_pid" || true
strace_pid=""
wait_for 'Terminated'

reports=("$work"/report*)
if [ "$checker" = helgrind ]; then
  # One log per process; each ends with its error summary.
  if grep -L 'ERROR SUMMARY: 0 errors' "${reports[@]}" | grep -q .; then
    cat "${reports[@]}" >&2
    exit 1
  fi
elif [ -e "${reports[0]}" ]; then
  cat "${reports[@]}" >&2
  exit 1
fi
echo "$checker: no reports in two interactive runs"
