// Registry sources beyond the JavaSoft keys of Java 8 and earlier: Oracle's
// keys for Java 9 and later, the OpenJDK vendors that share the MSI layout,
// and Azul Zulu. Each is searched in both views under both roots.
#pragma once

#include <windows.h>

// Runs every vendor source, after the environment sources.
void jreSearchVendors();

// SOFTWARE\<vendor>\<JDK or JRE>\<version>\<hotspot or openj9>\MSI with a Path
// value naming the runtime home; the version comes from the version subkey.
void jreSearchVendorMsi(HKEY root, const char *rootName, REGSAM view, const char *keyPath);

// SOFTWARE\Azul Systems\Zulu\<name> with an InstallationPath value; the key
// name is no version, so the runtime goes to the version probe (whose
// release-file step answers without starting it).
void jreSearchZulu(HKEY root, const char *rootName, REGSAM view, const char *keyPath);
