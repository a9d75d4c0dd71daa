// The vendor registry sources. Each add goes through the same sequence as the
// JavaSoft keys: version into the candidate slot, the folder, the log line,
// then merge or commit; a subkey that adds nothing logs "Not a JRE".
#include "discovery/vendor_sources.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "common/text.h"
#include "discovery/file_checks.h"
#include "discovery/inventory.h"
#include "discovery/registry_roots.h"
#include "discovery/registry_sources.h"
#include "discovery/version_probe.h"

namespace {

// Vendors whose installers write <vendor>\<JDK|JRE>\<version>\<jvm>\MSI.
const char *const msiVendors[] = {"Eclipse Adoptium", "Eclipse Foundation", "AdoptOpenJDK", "Semeru", "Microsoft"};
const char *const msiKinds[] = {"JDK", "JRE"};
const char *const msiJvms[] = {"hotspot", "openj9"};

// Oracle's keys for Java 9 and later: version subkeys with JavaHome, exactly
// like the keys of Java 8 and earlier.
const char *const oracleKeys[] = {"SOFTWARE\\JavaSoft\\JDK", "SOFTWARE\\JavaSoft\\JRE"};

const char ZULU_KEY[] = "SOFTWARE\\Azul Systems\\Zulu";

// A new heap string "a\b\" or "a\b\c\MSI\"; null on a failed allocation.
char *subkeyPath(const char *keyPath, const char *name, const char *jvm)
{
    size_t length = strlen(keyPath) + strlen(name) + (jvm ? strlen(jvm) + 5 : 0) + 3;
    char *path = static_cast<char *>(malloc(length));
    if (!path) return nullptr;
    if (jvm)
        snprintf(path, length, "%s\\%s\\%s\\MSI\\", keyPath, name, jvm);
    else
        snprintf(path, length, "%s\\%s\\", keyPath, name);
    return path;
}

// Puts a vendor key's version into the candidate slot. The MSI versions count
// Java 8 as 8.0.392.8 where the runtime itself and the JavaSoft keys say
// 1.8.0_392; the old form is kept for versions up to 8, so that a range such
// as 1.6 to 1.8 and the merge with a JavaSoft find of the same folder treat
// both alike.
int parseVendorVersion(const char *name)
{
    char version[SUBKEY_NAME_CAPACITY];
    snprintf(version, sizeof version, "%s", name);
    if (!jreParseVersion(version)) return 0;
    JreEntry *candidate = jreCandidate();
    if (candidate->major < 2 || candidate->major > 8) return 1;
    char fields[SUBKEY_NAME_CAPACITY];
    snprintf(fields, sizeof fields, "%s", name);
    char *cursor = nullptr;
    const char *first = nextToken(fields, ".", &cursor);
    const char *second = first ? nextToken(nullptr, ".", &cursor) : nullptr;
    const char *update = second ? nextToken(nullptr, ".", &cursor) : nullptr;
    snprintf(version, sizeof version, "1.%s.0_%s", first, update ? update : "0");
    return jreParseVersion(version);
}

// One version subkey of an MSI-layout vendor: each JVM's MSI key under it.
void checkVendorVersion(HKEY root, const char *rootName, REGSAM view, const char *keyPath, const char *name)
{
    int jvmKeys = 0;
    for (const char *jvm : msiJvms) {
        // Parsed again for each JVM: a commit moves the candidate slot on,
        // and the parser changes the text it reads.
        if (!parseVendorVersion(name)) break;
        char *path = subkeyPath(keyPath, name, jvm);
        if (!path) {
            printf("  Failed to allocate a path for %s\\%s\\%s\\%s, skipping\n", rootName, keyPath, name, jvm);
            continue;
        }
        HKEY msi;
        if (RegOpenKeyExA(root, path, 0, KEY_READ | view, &msi) != ERROR_SUCCESS) {
            free(path);  // this JVM is not installed under this version
            continue;
        }
        jvmKeys++;
        char *folder = registryHomeBin(msi, "Path");
        int found = folder ? registryAddFolder(folder) : 0;
        RegCloseKey(msi);
        if (!found) printf("  Not a JRE: %s\\%s\n", rootName, path);
        free(path);
    }
    if (jvmKeys == 0) printf("  Not a JRE: %s\\%s\\%s\\\n", rootName, keyPath, name);
}

void checkZuluKey(HKEY root, const char *rootName, REGSAM view, const char *keyPath, const char *name)
{
    char *path = subkeyPath(keyPath, name, nullptr);
    if (!path) {
        printf("  Failed to allocate a path for %s\\%s\\%s, skipping\n", rootName, keyPath, name);
        return;
    }
    int found = 0;
    HKEY key;
    if (RegOpenKeyExA(root, path, 0, KEY_READ | view, &key) == ERROR_SUCCESS) {
        char *folder = registryHomeBin(key, "InstallationPath");
        RegCloseKey(key);
        if (folder && holdsJavaw(folder)) {
            found = jreProbe(folder);
            if (found) folder = nullptr;  // the list owns it now
        }
        free(folder);
    }
    if (!found) printf("  Not a JRE: %s\\%s\n", rootName, path);
    free(path);
}

}  // namespace

void jreSearchVendorMsi(HKEY root, const char *rootName, REGSAM view, const char *keyPath)
{
    printRegistrySearch(rootName, view, keyPath);
    forEachSubkey(root, view, keyPath,
                  [&](const char *name) { checkVendorVersion(root, rootName, view, keyPath, name); });
}

void jreSearchZulu(HKEY root, const char *rootName, REGSAM view, const char *keyPath)
{
    printRegistrySearch(rootName, view, keyPath);
    forEachSubkey(root, view, keyPath, [&](const char *name) { checkZuluKey(root, rootName, view, keyPath, name); });
}

void jreSearchVendors()
{
    for (const RegistryRoot &root : registryRoots) {
        for (const char *key : oracleKeys)
            for (REGSAM view : registryViews) jreSearchRegistry(root.root, root.name, view, key);
        for (const char *vendor : msiVendors)
            for (const char *kind : msiKinds) {
                char key[96];
                snprintf(key, sizeof key, "SOFTWARE\\%s\\%s", vendor, kind);
                for (REGSAM view : registryViews) jreSearchVendorMsi(root.root, root.name, view, key);
            }
        for (REGSAM view : registryViews) jreSearchZulu(root.root, root.name, view, ZULU_KEY);
    }
}
