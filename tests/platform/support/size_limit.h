// Runs a piece of a test in a child process, for instance under a file-size limit, where a write
// past the limit fails with EFBIG (as on a full disk) instead of ending the process. The child's
// report (a text it builds) comes back to the parent.
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace test {

// Runs body in a child process after prepare (which sets the child's limits or user) and gives back
// the text the child reports.
inline std::string ReportFromChild(const std::function<void()>& prepare, const std::function<std::string()>& body) {
    int fds[2];
    if (::pipe(fds) != 0) return "pipe failed";
    const pid_t child = ::fork();
    if (child < 0) return "fork failed";
    if (child == 0) {
        ::close(fds[0]);
        prepare();
        const std::string report = body();
        (void)!::write(fds[1], report.data(), report.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string report;
    char buf[1024];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) report.append(buf, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return report;
}

inline std::string ReportUnderSizeLimit(rlim_t max_file_bytes, const std::function<std::string()>& body) {
    return ReportFromChild([max_file_bytes] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{max_file_bytes, max_file_bytes};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }, body);
}

}  // namespace test
