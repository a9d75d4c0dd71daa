// Helpers for the unpacker's unit tests under Wine: private temporary folders,
// file checks, the captured log, and a callback that collects the worker's
// events until the final one.
#pragma once

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "unpack/unzipper.h"

namespace unpacktest {

// A fresh folder below the temporary folder (no trailing backslash).
inline std::string makeTempFolder(const char *tag)
{
    static int serial = 0;
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    std::string path = std::string(temp) + "quill_unpack_" + std::to_string(GetCurrentProcessId()) + "_" +
                       tag + "_" + std::to_string(++serial);
    CreateDirectoryA(path.c_str(), nullptr);
    return path;
}

inline void removeTree(const std::string &path)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((path + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::string name = found.cFileName;
            if (name == "." || name == "..") continue;
            std::string child = path + "\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                removeTree(child);
            } else {
                SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(child.c_str());
            }
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    RemoveDirectoryA(path.c_str());
}

// Every file and folder below root, as relative paths ("a\\b\\"-style for
// folders), sorted.
inline void listTree(const std::string &root, const std::string &relative, std::vector<std::string> *out)
{
    WIN32_FIND_DATAA found;
    std::string base = relative.empty() ? root : root + "\\" + relative;
    HANDLE search = FindFirstFileA((base + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        std::string child = relative.empty() ? name : relative + "\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            out->push_back(child + "\\");
            listTree(root, child, out);
        } else {
            out->push_back(child);
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

inline std::string treeOf(const std::string &root)
{
    std::vector<std::string> entries;
    listTree(root, "", &entries);
    std::sort(entries.begin(), entries.end());
    std::string text;
    for (const std::string &entry : entries) text += entry + ";";
    return text;
}

inline bool isFolder(const std::string &path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

inline bool isFile(const std::string &path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

inline std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

inline void writeFile(const std::string &path, const std::string &data)
{
    std::ofstream out(path, std::ios::binary);
    out << data;
}

// Standard output sent to a file for a while, so that the product's log lines
// can be checked; printf of every thread goes through the same descriptor.
class LogCapture {
public:
    void start()
    {
        fflush(stdout);
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        path_ = std::string(temp) + "quill_unpack_log_" + std::to_string(GetCurrentProcessId()) + ".txt";
        saved_ = _dup(1);
        int fd = _open(path_.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, 0644);
        _dup2(fd, 1);
        _close(fd);
    }
    std::string stop()
    {
        fflush(stdout);
        _dup2(saved_, 1);
        _close(saved_);
        std::string raw = readFile(path_);
        DeleteFileA(path_.c_str());
        // Text-mode output may carry CR LF line ends; the checks use LF.
        std::string text;
        for (char c : raw) {
            if (c != '\r') text += c;
        }
        return text;
    }

private:
    std::string path_;
    int saved_ = -1;
};

struct Event {
    int event;
    int value;
    int entriesDone;  // read under the unzipper mutex when the event arrived
};

// The events of one unpacking, collected by the callback on the worker thread.
struct EventLog {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Event> events;
    int finals = 0;
};

inline EventLog &eventLog()
{
    static EventLog log;
    return log;
}

inline int collectEvent(int event, int value)
{
    int done = -99;
    if (mutexLock(&unzipState.mutex)) {
        done = unzipState.entriesDone;
        mutexUnlock(&unzipState.mutex);
    }
    EventLog &log = eventLog();
    std::lock_guard<std::mutex> lock(log.mutex);
    log.events.push_back({event, value, done});
    if (event == UZ_FAILED || event == UZ_COMPLETE) log.finals++;
    log.changed.notify_all();
    return 0;
}

inline void clearEvents()
{
    EventLog &log = eventLog();
    std::lock_guard<std::mutex> lock(log.mutex);
    log.events.clear();
    log.finals = 0;
}

// 1 when a final event came within the time limit.
inline int waitForFinalEvent(int seconds = 60)
{
    EventLog &log = eventLog();
    std::unique_lock<std::mutex> lock(log.mutex);
    return log.changed.wait_for(lock, std::chrono::seconds(seconds), [&] { return log.finals > 0; }) ? 1 : 0;
}

inline std::vector<Event> events()
{
    EventLog &log = eventLog();
    std::lock_guard<std::mutex> lock(log.mutex);
    return log.events;
}

// "10:0 10:0 12:0" - the events as text, for comparisons that print well.
inline std::string eventText(const std::vector<Event> &list)
{
    std::string text;
    for (const Event &e : list) {
        if (!text.empty()) text += " ";
        text += std::to_string(e.event) + ":" + std::to_string(e.value);
    }
    return text;
}

// One whole unpacking as the window drives it: uzStart, the final event,
// then the counts read under the mutex, then uzCleanup.
struct Outcome {
    int started = 0;
    int gotFinal = 0;
    std::vector<Event> events;
    int entriesDone = -99, entryCount = -99;  // before uzCleanup
    int cleanedUp = 0;
    std::string log;
};

inline Outcome unpack(const std::string &folder, const std::string &archive)
{
    Outcome outcome;
    clearEvents();
    LogCapture capture;
    capture.start();
    outcome.started = uzStart(collectEvent, folder.c_str(), (const unsigned char *)archive.data(), (int)archive.size());
    if (outcome.started) {
        outcome.gotFinal = waitForFinalEvent();
        if (mutexLock(&unzipState.mutex)) {
            outcome.entriesDone = unzipState.entriesDone;
            outcome.entryCount = unzipState.entryCount;
            mutexUnlock(&unzipState.mutex);
        }
    }
    outcome.cleanedUp = uzCleanup();
    outcome.log = capture.stop();
    outcome.events = events();
    return outcome;
}

inline int countOf(const std::string &text, const std::string &piece)
{
    int count = 0;
    for (size_t pos = text.find(piece); pos != std::string::npos; pos = text.find(piece, pos + 1)) count++;
    return count;
}

}  // namespace unpacktest
