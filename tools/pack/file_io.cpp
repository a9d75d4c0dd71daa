#include "tools/pack/file_io.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <sys/stat.h>

#ifdef _WIN32
#include <windows.h>
#include <process.h>
#else
#include <unistd.h>
#endif

// The largest input read: more than any launcher can carry.
static const uint64_t largestInput = 0x7FFF0000u;

bool readWholeFile(const std::string &path, Bytes *data, std::string *error)
{
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) {
        *error = "cannot open " + path + ": " + strerror(errno);
        return false;
    }
    // A regular file is read in one piece of its size (a JAR may be large);
    // anything else (a pipe) in chunks. Nothing the launcher could hold is
    // larger than 2 GB, so a longer input is refused rather than read.
    data->clear();
    struct stat info;
    if (fstat(fileno(f), &info) != 0 || S_ISDIR(info.st_mode)) {
        fclose(f);
        *error = path + " is a folder, not a file";
        return false;
    }
    bool tooLarge = S_ISREG(info.st_mode) && (uint64_t)info.st_size > largestInput;
    if (S_ISREG(info.st_mode) && !tooLarge && info.st_size > 0) {
        data->resize((size_t)info.st_size);
        data->resize(fread(data->data(), 1, (size_t)info.st_size, f));
    }
    uint8_t chunk[65536];
    size_t n;
    while (!tooLarge && !ferror(f) && (n = fread(chunk, 1, sizeof chunk, f)) > 0) {
        data->insert(data->end(), chunk, chunk + n);
        tooLarge = data->size() > largestInput;
    }
    if (tooLarge) {
        fclose(f);
        data->clear();
        *error = path + " is larger than 2 GB";
        return false;
    }
    bool failed = ferror(f) != 0;
    int readErrno = errno;
    fclose(f);
    if (failed) {
        *error = "cannot read " + path + ": " + strerror(readErrno);
        return false;
    }
    return true;
}

static int processId()
{
#ifdef _WIN32
    return _getpid();
#else
    return (int)getpid();
#endif
}

// Moves the finished temporary file over the destination.
static bool replaceFile(const std::string &from, const std::string &to, std::string *error)
{
#ifdef _WIN32
    if (!MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        char code[32];
        snprintf(code, sizeof code, "(0x%lx)", (unsigned long)GetLastError());
        *error = "cannot replace " + to + ": MoveFileEx failed " + code;
        return false;
    }
#else
    if (rename(from.c_str(), to.c_str()) != 0) {
        *error = "cannot write " + to + ": " + strerror(errno);
        return false;
    }
#endif
    return true;
}

bool writeFileAtomically(const std::string &path, const Bytes &data, std::string *error)
{
    char suffix[48];
    snprintf(suffix, sizeof suffix, ".quill-pack-%d.tmp", processId());
    std::string temp = path + suffix;
    // Messages name the path the user gave: the temporary file is ours.
    FILE *f = fopen(temp.c_str(), "wb");
    if (!f) {
        *error = "cannot write " + path + ": " + strerror(errno);
        return false;
    }
    bool written = data.empty() || fwrite(data.data(), 1, data.size(), f) == data.size();
    int writeErrno = errno;
    if (fflush(f) != 0 && written) {
        written = false;
        writeErrno = errno;
    }
    if (fclose(f) != 0 && written) {
        written = false;
        writeErrno = errno;
    }
    if (!written) {
        *error = "cannot write " + path + ": " + strerror(writeErrno);
        remove(temp.c_str());
        return false;
    }
#ifndef _WIN32
    // A launcher is a program: executable for whoever may read it (umask applies).
    mode_t mask = umask(0);
    umask(mask);
    chmod(temp.c_str(), 0777 & ~mask);
#endif
    if (!replaceFile(temp, path, error)) {
        remove(temp.c_str());
        return false;
    }
    return true;
}

std::string folderOf(const std::string &path)
{
    size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string fileNameOf(const std::string &path)
{
    size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool isAbsolutePath(const std::string &path)
{
    if (path.empty()) return false;
    if (path[0] == '/' || path[0] == '\\') return true;
    return path.size() >= 2 && path[1] == ':';
}

bool isFolder(const std::string &path)
{
    // Windows finds no folder through a trailing separator, except a root's.
    std::string trimmed = path;
    while (trimmed.size() > 1 && (trimmed.back() == '/' || trimmed.back() == '\\') &&
           !(trimmed.size() == 3 && trimmed[1] == ':'))
        trimmed.pop_back();
    struct stat info;
    return !trimmed.empty() && stat(trimmed.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string packerFolder(const char *argv0)
{
#ifdef _WIN32
    char buffer[MAX_PATH * 4];
    DWORD n = GetModuleFileNameA(NULL, buffer, sizeof buffer);
    if (n > 0 && n < sizeof buffer) return folderOf(std::string(buffer, n));
#else
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
    if (n > 0 && (size_t)n < sizeof buffer) return folderOf(std::string(buffer, (size_t)n));
#endif
    return argv0 ? folderOf(argv0) : std::string();
}
