// Times runtime discovery in-process, so that the cost of starting Wine stays
// out of the figures. Discovery's log goes to LOG, as the launcher's goes to
// its log file; the timings go to standard error:
//
//   discovery_bench search RUNS LOG        jreSearch RUNS times
//   discovery_bench probe RUNS LOG FOLDER  jreProbe on FOLDER RUNS times
//
// prints "<mode> runs=<n> median_ms=<x> min_ms=<x> max_ms=<x> entries=<n>".
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "discovery/inventory.h"
#include "discovery/search_sources.h"
#include "discovery/version_probe.h"

int main(int argc, char **argv)
{
    if (argc < 4) return 2;
    const char *mode = argv[1];
    int runs = atoi(argv[2]);
    if (runs < 1 || !freopen(argv[3], "w", stdout)) return 2;
    int isProbe = strcmp(mode, "probe") == 0;
    if (isProbe && argc < 5) return 2;

    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    std::vector<double> times;
    for (int i = 0; i < runs; i++) {
        LARGE_INTEGER start, end;
        QueryPerformanceCounter(&start);
        if (isProbe) {
            if (!jreListInit()) return 3;
            char *folder = _strdup(argv[4]);
            if (!jreProbe(folder)) free(folder);
        } else {
            jreSearch();  // each run sets a new list up; the old one is left
        }
        fflush(stdout);
        QueryPerformanceCounter(&end);
        times.push_back(1000.0 * (end.QuadPart - start.QuadPart) / frequency.QuadPart);
    }
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    fprintf(stderr, "%s runs=%d median_ms=%.3f min_ms=%.3f max_ms=%.3f entries=%d\n", mode, runs,
            sorted[sorted.size() / 2], sorted.front(), sorted.back(), jreList.count);
    return 0;
}
