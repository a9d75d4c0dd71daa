/*
 * Holds the fixed root and view tables that the registry sources loop over, and prints the line
 * announcing each key search.
 */
#include "discovery/registry_roots.h"

#include <stdio.h>

const RegistryRoot registryRoots[2] = {
    {HKEY_CURRENT_USER, "HKEY_CURRENT_USER"},
    {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE"},
};

const REGSAM registryViews[2] = {KEY_WOW64_64KEY, KEY_WOW64_32KEY};

void printRegistrySearch(const char *rootName, REGSAM view, const char *keyPath)
{
    printf("Searching %s\\%s (%s view)\n", rootName, keyPath, view == KEY_WOW64_64KEY ? "64-bit" : "32-bit");
}
