// Which libraries a launcher template may import. Windows looks for a library
// that is not on its KnownDLLs list in the program's own folder first, and a
// launcher is often started from a Downloads folder (its installer copy even
// runs elevated), so the template imports only libraries that every run needs
// and that always come from System32; the launcher loads every other system
// library from System32 itself, when it is needed.
#pragma once

#include <string>

#include "tools/pack/pe_image.h"

// True when the template's import directory names only KERNEL32.dll,
// ADVAPI32.dll and msvcrt.dll (in any letter case); otherwise false with a
// message naming every other library it imports.
bool checkTemplateImports(const PeImage &image, std::string *error);
