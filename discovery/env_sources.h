// The environment sources: the list variables PATH and QUILL_PATH, and the
// home variables JAVA_HOME, JRE_PATH and JDK_PATH. What they name has no
// version yet, so each runtime goes to the version probe.
#pragma once

// A list variable: semicolon-separated folders that hold javaw.exe directly;
// each such folder goes to the version probe.
void jreSearchEnvList(const char *varName);

// A home variable: one runtime home whose bin folder holds javaw.exe; that bin
// folder goes to the version probe.
void jreSearchEnvHome(const char *varName);
