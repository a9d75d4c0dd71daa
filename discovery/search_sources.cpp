// jreSearch: the bundled runtime, the JavaSoft registry keys, the environment
// sources and the vendor registry sources, then the sort and the summary.
#include "discovery/search_sources.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "discovery/env_sources.h"
#include "discovery/file_checks.h"
#include "discovery/inventory.h"
#include "discovery/path_text.h"
#include "discovery/registry_roots.h"
#include "discovery/registry_sources.h"
#include "discovery/vendor_sources.h"
#include "discovery/version_probe.h"

namespace {

const char *const registryKeys[] = {
    "SOFTWARE\\JavaSoft\\Java Runtime Environment",
    "SOFTWARE\\JavaSoft\\Java Development Kit",
};

}  // namespace

void jreSearchBundled(const char *folder)
{
    printf("Searching the bundled runtime %s\n", folder);
    if (!holdsJavaw(folder)) {
        printf("  No javaw.exe in %s\n", folder);
        return;
    }
    char *copy = joinPath(folder, strlen(folder), "");
    if (!copy) {
        printf("  Failed to allocate a path for %s, skipping\n", folder);
        return;
    }
    if (jreProbe(copy)) {
        // A committed find is the last entry.
        jreList.entries[jreList.count - 1].bundled = 1;
    } else {
        free(copy);
    }
}

void jreSearch(const char *bundledFolder)
{
    if (jreListInit()) {
        if (bundledFolder) jreSearchBundled(bundledFolder);
        for (const RegistryRoot &root : registryRoots)
            for (const char *key : registryKeys)
                for (REGSAM view : registryViews) jreSearchRegistry(root.root, root.name, view, key);
        jreSearchEnvList("PATH");
        jreSearchEnvList("QUILL_PATH");
        jreSearchEnvHome("JAVA_HOME");
        jreSearchEnvHome("JRE_PATH");
        jreSearchEnvHome("JDK_PATH");
        jreSearchVendors();
    } else {
        // Without a candidate slot no source can add anything; the search
        // ends with an empty list and selection reports that nothing was found.
        printf("Failed to allocate the JRE list!\n");
    }

    printf("\n");
    printf("Sorting (highest first)\n");
    jreSort();

    printf("\n");
    if (jreList.count == 0) {
        printf("No runtime found.\n");
        return;
    }
    printf("Summary:\n");
    for (int i = 0; i < jreList.count; i++) {
        const JreEntry &entry = jreList.entries[i];
        printf("JRE version %s (%s) at %s\n", entry.version, jreMachineText(entry.machine), entry.javawDir);
    }
}
