// Windows-1252, the ANSI code page the launcher's strings are read in.
#pragma once

#include "tools/pack/bytes.h"

// The UTF-16 text that Windows-1252 gives for these bytes. The five bytes the
// code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become U+0081 and
// so on, which Windows converts back to the same bytes, so LoadStringA returns
// exactly the bytes given.
Utf16 cp1252ToUtf16(const std::string &bytes);
