// SPDX-License-Identifier: GPL-3.0-or-later
// Linked into every program of the sanitizer build. GCC's UBSan runtime writes its reports to
// standard error even when ASan's log_path is set, so a report in a program that a test starts
// (whose standard error nobody reads) would only show as an exit status. The runtime calls this
// hook before it reports: the report is also written as a file in the folder that
// scripts/sanitizer-reports.sh checks.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" {
void __ubsan_get_current_report_data(const char** kind, const char** message, const char** file,
                                     unsigned* line, unsigned* column, char** address);

void __ubsan_on_report() {
    const char* folder = std::getenv("TRAMVEL_SANITIZER_REPORTS");
    if (!folder || !*folder) return;
    const char* kind = "";
    const char* message = "";
    const char* file = "";
    unsigned line = 0;
    unsigned column = 0;
    char* address = nullptr;
    __ubsan_get_current_report_data(&kind, &message, &file, &line, &column, &address);
    const std::string path = std::string(folder) + "/report.ubsan." + std::to_string(getpid());
    if (FILE* out = std::fopen(path.c_str(), "a")) {
        std::fprintf(out, "UndefinedBehaviorSanitizer: %s\n%s:%u:%u: %s\n", kind, file, line,
                     column, message);
        std::fclose(out);
    }
}
}
