// quill-pack: makes a launcher for one Java application by writing its
// settings, the application JAR and its icon into a copy of the template
// launcher. Needs nothing but the template: no resource compiler or linker.
#include <stdio.h>

#include "tools/pack/file_io.h"
#include "tools/pack/pack_job.h"
#include "tools/pack/pack_options.h"
#include "tools/pack/pack_summary.h"

int main(int argc, char **argv)
{
    PackJob job;
    std::string error;
    if (!parsePackOptions(argc, argv, packerFolder(argc > 0 ? argv[0] : nullptr), &job, &error)) {
        fprintf(stderr, "quill-pack: error: %s\n", error.c_str());
        return 2;
    }
    if (job.helpWanted) {
        fputs(packUsage(), stdout);
        return 0;
    }
    bool writeFailed = false;
    size_t written = 0;
    if (!runPackJob(job, &error, &writeFailed, &written)) {
        fprintf(stderr, "quill-pack: error: %s\n", error.c_str());
        return writeFailed ? 1 : 2;
    }
    // Warnings and notes once the launcher is written: on a refusal the
    // error alone is the answer.
    for (const std::string &warning : job.warnings) fprintf(stderr, "quill-pack: warning: %s\n", warning.c_str());
    for (const std::string &note : job.notes) fprintf(stderr, "quill-pack: note: %s\n", note.c_str());
    printf("%s\n", packSummary(job, written).c_str());
    return 0;
}
