// vorpel-peak-memory REPORT PROGRAM [ARGUMENTS]: runs PROGRAM and writes the
// most memory it held resident (kilobytes, from wait4) to the file REPORT;
// exits as PROGRAM did (128 + the signal that ended it).
//
// A test cannot read this figure for a child it forks itself: a forked
// child starts out resident with its parent's pages, and that count stays
// in its peak across exec. Started fresh and small, this program's children
// begin from its own few megabytes instead.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: vorpel-peak-memory REPORT PROGRAM [ARGUMENTS]\n");
        return 125;
    }
    const pid_t child = fork();
    if (child == 0) {
        execv(argv[2], argv + 2);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child) return 126;
    std::FILE* report = std::fopen(argv[1], "w");
    if (!report) return 126;
    std::fprintf(report, "%ld\n", usage.ru_maxrss);
    std::fclose(report);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
