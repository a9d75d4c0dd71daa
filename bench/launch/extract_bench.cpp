// Benchmark driver for the JAR's extraction, run inside the Wine prefix:
//
//   extract_bench N JAR [COMMAND]   after quill-pack has put JAR into this
//                                   program as its application (RCDATA 1)
//
// Times, N rounds in one process, the launcher's own extractAndRun (the
// application's folder, leftovers, a run folder with its lock, the file
// written from the image, then the file deleted and the run folder removed)
// against the same call with nothing to extract, and CopyFileA of JAR. The
// command names a runtime that does not exist, so both calls fail to start it
// alike and no child process's start (tens of milliseconds that vary by more
// than the extraction costs) is in either time; COMMAND (a command line with
// "%s" for the JAR's path) starts a real one instead. The launcher's log lines go
// to extract_bench_log.txt, buffered as in launcher mode.
//
// Prints one line per round:
//   "extract=<ms> plain=<ms> copy=<ms> copydelete=<ms>"
// copy is CopyFileA alone; copydelete adds deleting the copy, as the
// extraction ends with deleting its file.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "launcher/extract.h"
#include "launcher/startup.h"

#include "bench_clock.h"

int main(int argc, char **argv)
{
    if ((argc != 3 && argc != 4) || atoi(argv[1]) < 1) {
        fprintf(stderr, "usage: extract_bench N JAR [COMMAND]\n");
        return 2;
    }
    int rounds = atoi(argv[1]);
    const char *jar = argv[2];
    char path[MAX_PATH];
    char dir[MAX_PATH];
    char name[MAX_PATH];
    DWORD length = GetModuleFileNameA(NULL, path, sizeof path);
    if (length == 0 || length >= sizeof path || !splitProgramPath(path, dir, sizeof dir, name, sizeof name)) {
        fprintf(stderr, "extract_bench: cannot tell its own path\n");
        return 1;
    }
    if (!freopen("extract_bench_log.txt", "w", stdout)) return 1;
    static char logBuffer[64 * 1024];
    setvbuf(stdout, logBuffer, _IOFBF, sizeof logBuffer);

    const ProgramPaths program = {path, dir, name};
    const char *command = argc == 4 ? argv[3] : "\"C:\\no runtime here\\bin\\javaw.exe\" -cp \"%s\"";
    char copyPath[MAX_PATH + 16];
    snprintf(copyPath, sizeof copyPath, "%s.copy", jar);
    char *noArguments[] = {argv[0], NULL};
    for (int round = 0; round < rounds; round++) {
        // The two calls take turns at going first, so that neither always
        // follows the copy.
        double extract = 0;
        double plain = 0;
        for (int turn = 0; turn < 2; turn++) {
            int extracting = (turn + round) % 2 == 0;
            double started = nowMs();
            extractAndRun(0, extracting ? "app.jar" : "", 0, "Bench", command, "", &program, 1, noArguments);
            (extracting ? extract : plain) = nowMs() - started;
        }

        double started = nowMs();
        if (!CopyFileA(jar, copyPath, FALSE)) {
            fprintf(stderr, "extract_bench: CopyFileA failed (0x%lx)\n", (unsigned long)GetLastError());
            return 1;
        }
        double copy = nowMs() - started;
        DeleteFileA(copyPath);
        double copyDelete = nowMs() - started;
        fprintf(stderr, "extract=%.3f plain=%.3f copy=%.3f copydelete=%.3f\n", extract, plain, copy, copyDelete);
    }
    fclose(stdout);
    return 0;
}
