/* Runs a program and writes its CPU time and peak resident memory to a file:
 *
 *     measure_run RESULT-FILE PROGRAM [ARGUMENT ...]
 *
 * The file receives "<user+system microseconds> <peak KiB>". The peak of a process survives
 * its exec, so the measured program is started from this small process rather than from the
 * much larger interpreter that drives the benchmark. Exits with the program's exit status. */
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: measure_run RESULT-FILE PROGRAM [ARGUMENT ...]\n");
        return 2;
    }
    const pid_t child = fork();
    if (child < 0) {
        perror("fork");
        return 2;
    }
    if (child == 0) {
        execvp(argv[2], argv + 2);
        perror(argv[2]);
        _exit(127);
    }
    int status = 0;
    struct rusage usage;
    if (wait4(child, &status, 0, &usage) < 0) {
        perror("wait4");
        return 2;
    }
    FILE* result = fopen(argv[1], "w");
    if (result == NULL) {
        perror(argv[1]);
        return 2;
    }
    const long long cpu = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000LL +
                          usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
    fprintf(result, "%lld %ld\n", cpu, usage.ru_maxrss);
    fclose(result);
    if (WIFSIGNALED(status)) {
        return 128 + WTERMSIG(status);
    }
    return WEXITSTATUS(status);
}
