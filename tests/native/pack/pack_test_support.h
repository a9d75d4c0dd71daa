// The packer's options as a test gives them: a command line and a settings file.
#pragma once

#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "tools/pack/pack_options.h"

inline bool parseArgs(std::vector<std::string> args, PackJob *job, std::string *error)
{
    std::vector<char *> argv;
    static char program[] = "quill-pack";
    argv.push_back(program);
    for (std::string &a : args) argv.push_back(&a[0]);
    return parsePackOptions((int)argv.size(), argv.data(), "/opt/quill/", job, error);
}

// A settings file of that name in the test's temporary folder.
inline std::string writeConfig(const std::string &name, const std::string &text)
{
    std::string path = testing::TempDir() + name;
    FILE *f = fopen(path.c_str(), "wb");
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
    return path;
}
