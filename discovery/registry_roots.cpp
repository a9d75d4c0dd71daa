#include "discovery/registry_roots.h"

const RegistryRoot registryRoots[2] = {
    {HKEY_CURRENT_USER, "HKEY_CURRENT_USER"},
    {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE"},
};

const REGSAM registryViews[2] = {KEY_WOW64_64KEY, KEY_WOW64_32KEY};
