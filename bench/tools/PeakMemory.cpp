// zel_peak_memory REPORT PROGRAM ARGS...: runs the program and writes "<peak kB> <cpu seconds>"
// of it to REPORT; exits with the program's status. A child's peak resident memory can only be
// read where it is started from a small process: one started straight from a large one (the
// benchmark) inherits that one's peak at exec.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: zel_peak_memory REPORT PROGRAM [ARGS...]\n");
        return 2;
    }
    const pid_t pid = fork();
    if (pid < 0) return 2;
    if (pid == 0) {
        execv(argv[2], argv + 2);
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid) return 2;
    if (FILE* report = std::fopen(argv[1], "w")) {
        const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        std::fprintf(report, "%ld %.6f\n", usage.ru_maxrss, cpu);
        std::fclose(report);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}
