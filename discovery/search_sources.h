#pragma once

#include "discovery/inventory.h"

// Sets up jreList, runs every search source, sorts the list highest version
// first and prints the summary. Called once per launcher run.
void jreSearch();

// The list sources (PATH, QUILL_PATH): semicolon-separated folders that hold
// javaw.exe directly; each such folder goes to the version probe.
void jreSearchEnvList(const char *varName);

// The home sources (JAVA_HOME, JRE_PATH, JDK_PATH): one runtime home whose bin
// folder holds javaw.exe; that bin folder goes to the version probe.
void jreSearchEnvHome(const char *varName);

// 1 when a find-first-file search on filePath matches anything (a folder of
// that name included).
int fileExists(const char *filePath);
// 1 when folder\javaw.exe exists; 0 when it does not or its path cannot be
// formed (logged).
int holdsJavaw(const char *folder);

// A tokenizer that keeps its position in *cursor instead of hidden state, so
// that it can run around code that uses strtok. Pass the text to start and
// null to continue. Runs of delimiters count as one; leading and trailing ones
// are ignored; each delimiter after a token is overwritten with a NUL.
char *nextToken(char *text, const char *delimiters, char **cursor);
