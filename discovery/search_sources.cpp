// jreSearch: the JavaSoft registry keys, the environment sources and the
// vendor registry sources, then the sort and the summary.
#include "discovery/search_sources.h"

#include <stdio.h>

#include "discovery/env_sources.h"
#include "discovery/inventory.h"
#include "discovery/registry_roots.h"
#include "discovery/registry_sources.h"
#include "discovery/vendor_sources.h"

namespace {

const char *const registryKeys[] = {
    "SOFTWARE\\JavaSoft\\Java Runtime Environment",
    "SOFTWARE\\JavaSoft\\Java Development Kit",
};

}  // namespace

void jreSearch()
{
    if (jreListInit()) {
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
    printf("Summary:\n");
    for (int i = 0; i < jreList.count; i++) {
        const JreEntry &entry = jreList.entries[i];
        printf("JRE version %s at %s\n", entry.version, entry.javawDir);
    }
}
