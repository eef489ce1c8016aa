/* Runs a program traced and sends it a signal with kill() right after its
   Nth system call returns, counting the calls of all its threads in the
   order they return. The signal is sent by another process, as a
   supervisor's would be (si_code SI_USER), whatever its number.

     signal-at-call COUNT SIGNAL PROGRAM [ARGUMENT...]

   COUNT 0 sends nothing and writes the number of calls the program made
   on standard error. The exit status is the program's: its exit code, or
   128 plus the signal that ended it. Used by crash-point-sweep.py. */
#define _GNU_SOURCE
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ptrace.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

static int SignalNumber(const char* name) {
  if (strncmp(name, "SIG", 3) == 0) {
    name += 3;
  }
  for (int number = 1; number < NSIG; ++number) {
    const char* abbreviation = sigabbrev_np(number);
    if (abbreviation != NULL && strcmp(abbreviation, name) == 0) {
      return number;
    }
  }
  return atoi(name);
}

int main(int argc, char** argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: %s COUNT SIGNAL PROGRAM [ARGUMENT...]\n", argv[0]);
    return 2;
  }
  const long wanted = strtol(argv[1], NULL, 10);
  const int signal_number = SignalNumber(argv[2]);
  const pid_t child = fork();
  if (child < 0) {
    perror("fork");
    return 2;
  }
  if (child == 0) {
    ptrace(PTRACE_TRACEME, 0, NULL, NULL);
    raise(SIGSTOP);
    execvp(argv[3], argv + 3);
    perror(argv[3]);
    _exit(127);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) {
    return 2;
  }
  ptrace(PTRACE_SETOPTIONS, child, NULL,
         (void*)(long)(PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACECLONE | PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL));
  ptrace(PTRACE_SYSCALL, child, NULL, NULL);
  long returned = 0;  // calls that have returned, of every thread, in that order
  int sent = 0;
  for (;;) {
    const pid_t task = waitpid(-1, &status, __WALL);
    if (task < 0) {
      if (errno == EINTR) {
        continue;
      }
      break;
    }
    if (WIFEXITED(status) || WIFSIGNALED(status)) {
      if (task == child) {
        if (wanted == 0) {
          fprintf(stderr, "%ld\n", returned);
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      continue;
    }
    int pass_on = 0;
    const int stop = WSTOPSIG(status);
    if (stop == (SIGTRAP | 0x80)) {
      struct __ptrace_syscall_info info;
      if (ptrace(PTRACE_GET_SYSCALL_INFO, task, (void*)sizeof info, &info) > 0 &&
          info.op == PTRACE_SYSCALL_INFO_EXIT && ++returned == wanted && !sent) {
        kill(child, signal_number);
        sent = 1;
      }
    } else if (stop != SIGSTOP && !(stop == SIGTRAP && (status >> 16) != 0)) {
      // A signal for the program; a new thread's first stop and a clone
      // event are the tracing's own.
      pass_on = stop;
    }
    // Once the signal is out, the program goes on untraced but for its signals.
    ptrace(sent ? PTRACE_CONT : PTRACE_SYSCALL, task, NULL, (void*)(long)pass_on);
  }
  return 2;
}
