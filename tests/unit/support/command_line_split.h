// How the platform splits a command line (CommandLineToArgvW, the reader
// every Windows program's arguments come from): checks quote with it rather
// than with our own idea of the rules.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

// Every argument of line, the program's own path first.
inline std::vector<std::string> splitCommandLine(const std::string &line)
{
    std::vector<std::string> out;
    int wideLength = MultiByteToWideChar(CP_ACP, 0, line.c_str(), -1, NULL, 0);
    std::vector<wchar_t> wide(wideLength);
    MultiByteToWideChar(CP_ACP, 0, line.c_str(), -1, wide.data(), wideLength);
    int count = 0;
    LPWSTR *args = CommandLineToArgvW(wide.data(), &count);
    for (int i = 0; args && i < count; i++) {
        int narrowLength = WideCharToMultiByte(CP_ACP, 0, args[i], -1, NULL, 0, NULL, NULL);
        std::vector<char> narrow(narrowLength > 0 ? narrowLength : 1, '\0');
        WideCharToMultiByte(CP_ACP, 0, args[i], -1, narrow.data(), (int)narrow.size(), NULL, NULL);
        out.push_back(narrow.data());
    }
    LocalFree(args);
    return out;
}

// The arguments after the program's path.
inline std::vector<std::string> splitArguments(const std::string &line)
{
    std::vector<std::string> all = splitCommandLine(line);
    if (!all.empty()) all.erase(all.begin());
    return all;
}
