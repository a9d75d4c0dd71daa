// The file tests every discovery source makes: whether a path exists, and
// whether a folder holds javaw.exe (which is what makes it a runtime).
#pragma once

// 1 when a find-first-file search on filePath matches anything (a folder of
// that name included).
int fileExists(const char *filePath);

// 1 when folder followed by tail (such as "\\java.exe") exists; 0 when it
// does not or its path cannot be formed (logged).
int holdsProgram(const char *folder, const char *tail);

// holdsProgram for "\\javaw.exe".
int holdsJavaw(const char *folder);
