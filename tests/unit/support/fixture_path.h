// Where the Windows test fixtures are, seen from a unit test program:
// build/win/unit/unit_<suite>.exe -> build/win/fixtures/<relative>.
#pragma once

#include <windows.h>

#include <string>

inline std::string fixture(const char *relative)
{
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    std::string own(path, length);
    std::string unitDir = own.substr(0, own.find_last_of('\\'));
    return unitDir.substr(0, unitDir.find_last_of('\\')) + "\\fixtures\\" + relative;
}
