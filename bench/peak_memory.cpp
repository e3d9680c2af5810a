// Runs a command and writes its peak resident memory (KiB), exit status and processor time
// (user and system, seconds) to a file:
//
//   peak_memory REPORT_FILE COMMAND [ARGS...]
//
// A process's peak resident set as the kernel counts it includes the memory of the process it
// was forked from, up to its first exec. Forked from a large benchmark, every tool would start
// at the benchmark's size; forked from this small, statically linked program, each starts
// near zero and its peak is its own.

#include <cerrno>
#include <cstdio>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s REPORT_FILE COMMAND [ARGS...]\n", argv[0]);
        return 2;
    }
    const pid_t pid = ::fork();
    if (pid < 0)
        return 127;
    if (pid == 0) {
        ::execvp(argv[2], argv + 2);
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    while (::wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR)
            return 127;
    }
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (FILE* report = std::fopen(argv[1], "w")) {
        const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
                         + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        std::fprintf(report, "%ld %d %.3f\n", usage.ru_maxrss, code, cpu);
        std::fclose(report);
    }
    return code;
}
