// The version probe: the java_version file, else the home's release file,
// else javaw -version read through a pipe by one reader thread per read, each
// read waited for with a time limit.
#include "discovery/version_probe.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "common/child_process.h"
#include "common/text.h"
#include "common/thread.h"
#include "discovery/inventory.h"
#include "discovery/javaw_bitness.h"
#include "discovery/path_text.h"

namespace {

const DWORD READ_BUFFER_SIZE = 4096;
const int POLLS_PER_READ = 15;
// A real JVM prints nothing until it has started, which takes from a tenth of
// a second to several seconds on a cold or busy machine: the first read waits
// up to 10 s for that, the reads after it the usual 300 ms.
const int POLLS_FOR_FIRST_READ = 500;
const DWORD POLL_INTERVAL_MS = 20;
// After the child has been ended a blocked reader's read fails at once; this
// is how long we wait for that before giving the reader up.
const int POLLS_AFTER_KILL = 50;
// The whole probe is bounded: bytes before the first blank are skipped, so a
// runtime printing forever in small chunks would otherwise never be given up.
const DWORD OUTPUT_LIMIT = 64 * 1024;
const ULONGLONG TIME_LIMIT_MS = 15000;

const int VERSION_FILE_CAPACITY = 127;
const int VERSION_TEXT_CAPACITY = 64;  // the 64th character is one too many
const char VERSION_PREFIX[] = "version \"";
const int VERSION_PREFIX_LENGTH = 9;

// A runtime home's release file (Java 9 and later, and many Java 8 builds)
// names the version in a line JAVA_VERSION="17.0.9"; that line comes near the
// top, so the first 4 KiB are enough.
const int RELEASE_FILE_CAPACITY = 4096;
const char RELEASE_KEY[] = "JAVA_VERSION=\"";
const size_t RELEASE_KEY_LENGTH = sizeof RELEASE_KEY - 1;

// Everything a reader thread touches. It lives on the heap for one probe and
// is freed at the probe's end, unless a reader might still be running then:
// in that case it is left allocated for good, since freeing it (or closing the
// pipe) under a live read would hand the reader released memory.
struct ReaderShared {
    PipeRead record;
    Mutex mutex;
    DWORD bytesRead;
    unsigned char buffer[READ_BUFFER_SIZE];
};

enum Outcome { OUTCOME_UNDECIDED, OUTCOME_SUCCESS, OUTCOME_FAILURE, OUTCOME_TIMEOUT };

// A JVM may print lines of its own before the version line: "Picked up
// _JAVA_OPTIONS: ..." when such a variable is set, and "... VM warning: ..."
// (the real runtime under Wine warns that a processor-group call is missing).
// Such a line is passed over; any other first line is a mismatch. A line is
// judged by its first 128 bytes.
const int NOTICE_LINE_CAPACITY = 128;
const char PICKED_UP_PREFIX[] = "Picked up ";
const char VM_WARNING_MARK[] = " VM warning: ";

struct Scanner {
    int started;
    int matched;  // prefix characters matched, 0 to 9
    int collected;
    char version[VERSION_TEXT_CAPACITY + 1];
    // The current line's first bytes, for telling a JVM notice from a mismatch.
    char line[NOTICE_LINE_CAPACITY + 1];
    int lineLength;
    int mismatched;  // the line did not match; judged at its end
    int noticeLine;  // the line is a notice: skipped to its end
};

int isNoticeLine(const char *line)
{
    return strncmp(line, PICKED_UP_PREFIX, sizeof PICKED_UP_PREFIX - 1) == 0 || strstr(line, VM_WARNING_MARK) != nullptr;
}

// A line that did not match ends (or fills the room for judging it): a notice
// is skipped, anything else fails the probe.
Outcome judgeMismatchedLine(Scanner *scanner)
{
    scanner->line[scanner->lineLength] = '\0';
    if (isNoticeLine(scanner->line)) {
        scanner->mismatched = 0;
        scanner->noticeLine = 1;
        return OUTCOME_UNDECIDED;
    }
    printf("\n");
    printf("    Invalid Java version output (mismatch).\n");
    return OUTCOME_FAILURE;
}

// done under the mutex; 0 also when the lock fails (the read then counts as
// not finished, and the probe gives it up like a read that timed out).
int readDone(ReaderShared *shared)
{
    if (!mutexLock(&shared->mutex)) {
        printf("    Failed to lock probe mutex in jreProbe!\n");
        return 0;
    }
    int done = shared->record.done;
    if (!mutexUnlock(&shared->mutex)) printf("    Failed to unlock probe mutex in jreProbe!\n");
    return done;
}

int waitForRead(ReaderShared *shared, int polls)
{
    for (int i = 0; i < polls; i++) {
        Sleep(POLL_INTERVAL_MS);
        if (readDone(shared)) return 1;
    }
    return 0;
}

// Feeds one chunk to the scanner; the outcome changes at most once.
Outcome scanChunk(Scanner *scanner, const unsigned char *bytes, DWORD count)
{
    for (DWORD i = 0; i < count; i++) {
        unsigned char c = bytes[i];
        if (scanner->matched < VERSION_PREFIX_LENGTH) {
            if (c == '\n') {
                Outcome judged = scanner->mismatched ? judgeMismatchedLine(scanner) : OUTCOME_UNDECIDED;
                if (judged != OUTCOME_UNDECIDED) return judged;
                if (scanner->noticeLine) {
                    // The next line starts the search afresh.
                    scanner->started = scanner->matched = scanner->lineLength = scanner->noticeLine = 0;
                    continue;
                }
            } else if (scanner->lineLength < NOTICE_LINE_CAPACITY) {
                scanner->line[scanner->lineLength++] = static_cast<char>(c);
            } else if (scanner->mismatched) {
                Outcome judged = judgeMismatchedLine(scanner);
                if (judged != OUTCOME_UNDECIDED) return judged;
            }
            if (scanner->mismatched || scanner->noticeLine) continue;
            if (!scanner->started) {
                if (c == ' ') scanner->started = 1;
            } else if (c != static_cast<unsigned char>(VERSION_PREFIX[scanner->matched])) {
                scanner->mismatched = 1;
            } else {
                scanner->matched++;
            }
        } else if (c == '"') {
            return OUTCOME_SUCCESS;
        } else {
            scanner->version[scanner->collected++] = static_cast<char>(c);
            if (scanner->collected == VERSION_TEXT_CAPACITY) {
                printf("\n");
                printf("    Invalid Java version output (too long).\n");
                return OUTCOME_FAILURE;
            }
        }
    }
    return OUTCOME_UNDECIDED;
}

// The candidate slot holds a parsed version and its folder: merges or adds
// it. 1 when the list kept the folder string.
int addCandidate()
{
    if (jreCheckDuplicate() && jreCommit()) return 1;
    return 0;
}

// A version read from a file in the candidate slot: records the folder, logs
// the version and merges or adds it. 1 when the list kept the folder string.
int addParsedFolder(char *folder)
{
    JreEntry *candidate = jreCandidate();
    candidate->javawDir = folder;
    printf("    version parsed to %s\n", candidate->version);
    jreNoteBitness(candidate);
    return addCandidate();
}

// Step one of the probe. 1 when the file was read and parsed (the runtime is
// then added or merged, *committed telling which); 0 when there is no file or
// its text does not parse.
int probeVersionFile(char *folder, int *committed, int *fileUnparsable)
{
    char *path = joinPath(folder, strlen(folder), "\\java_version");
    if (!path) {
        printf("    Failed to allocate the java_version path, skipping the file\n");
        return 0;
    }
    FILE *file = fopen(path, "rb");
    free(path);
    if (!file) return 0;
    // Three bytes more than are kept tell whether the cut at the capacity
    // would split a character.
    char text[VERSION_FILE_CAPACITY + 4];
    size_t length = fread(text, 1, VERSION_FILE_CAPACITY + 3, file);
    fclose(file);
    length = textCutLength(text, length, VERSION_FILE_CAPACITY);
    text[length] = '\0';
    printf("    java_version file says \"%s\"\n", text);
    if (!jreParseVersion(text)) {
        *fileUnparsable = 1;
        return 0;
    }
    *committed = addParsedFolder(folder);
    return 1;
}

// The value of the JAVA_VERSION line among the first length bytes of text,
// copied into value (capacity bytes). 0 when there is no such line, its value
// has no closing quotation mark within the bytes, holds a NUL or line break,
// or does not fit.
int releaseVersionValue(const char *text, size_t length, char *value, size_t capacity)
{
    for (size_t line = 0; line < length;) {
        size_t rest = length - line;
        if (rest > RELEASE_KEY_LENGTH && memcmp(text + line, RELEASE_KEY, RELEASE_KEY_LENGTH) == 0) {
            size_t start = line + RELEASE_KEY_LENGTH;
            for (size_t end = start; end < length; end++) {
                char c = text[end];
                if (c == '"') {
                    if (end - start >= capacity) return 0;
                    memcpy(value, text + start, end - start);
                    value[end - start] = '\0';
                    return 1;
                }
                if (c == '\0' || c == '\n' || c == '\r') return 0;
            }
            return 0;
        }
        const void *lineEnd = memchr(text + line, '\n', rest);
        if (!lineEnd) break;
        line = static_cast<size_t>(static_cast<const char *>(lineEnd) - text) + 1;
    }
    return 0;
}

// After the java_version file: the release file in the folder above folder.
// 1 when its version was read and parsed (the runtime is then added or
// merged, *committed telling which); 0 when there is none or it is unusable.
int probeReleaseFile(char *folder, int *committed)
{
    const char *lastBackslash = strrchr(folder, '\\');
    if (!lastBackslash) return 0;
    char *path = joinPath(folder, static_cast<size_t>(lastBackslash - folder) + 1, "release");
    if (!path) {
        printf("    Failed to allocate the release file path, skipping the file\n");
        return 0;
    }
    FILE *file = fopen(path, "rb");
    free(path);
    if (!file) return 0;
    char text[RELEASE_FILE_CAPACITY];
    size_t length = fread(text, 1, sizeof text, file);
    fclose(file);
    char value[VERSION_TEXT_CAPACITY];
    if (!releaseVersionValue(text, length, value, sizeof value)) {
        printf("    release file could not be parsed\n");
        return 0;
    }
    printf("    release file says \"%s\"\n", value);
    if (!jreParseVersion(value)) {
        printf("    release file could not be parsed\n");
        return 0;
    }
    *committed = addParsedFolder(folder);
    return 1;
}

// Ends a child that failed to deliver; 1 when it was ended.
int endChild(HANDLE process)
{
    DWORD code = 0;
    if (!GetExitCodeProcess(process, &code)) {
        printf("    Failed to get child process exit code...\n");
        return 0;
    }
    if (!TerminateProcess(process, code)) {
        printf("    Failed to kill the child process...\n");
        return 0;
    }
    printf("    Killed the child process (exit code %i)\n", static_cast<int>(code));
    return 1;
}

// Runs javaw -version and reads its version. 1 when committed. *readerLeft
// is set when a reader thread could not be joined: shared and the pipe's read
// end are then still in use by it and must never be released.
int probeCommand(char *folder, ReaderShared *shared, int *readerLeft)
{
    char *command = nullptr;
    {
        char *quoted = joinPath("\"", 1, folder);
        if (quoted) command = joinPath(quoted, strlen(quoted), "\\javaw\" -version");
        free(quoted);
    }
    if (!command) {
        printf("    Failed to allocate the command line for %s, skipping\n", folder);
        return 0;
    }

    // The probe may wait up to its time limit: what the search logged so far
    // is written out first (the log may be buffered, see redirectOutput).
    fflush(stdout);
    PipedChild child;
    int started = startPipedChild(command, nullptr, &child);
    if (started != CHILD_STARTED) {
        if (started == CHILD_ERR_PIPE) printf("    Error in CreatePipe for %s\n", command);
        else if (started == CHILD_ERR_HANDLE_INFO) printf("    Error in SetHandleInformation for %s\n", command);
        else printf("    Error in CreateProcess for %s\n", command);
        free(command);
        return 0;
    }
    free(command);
    HANDLE readEnd = child.output;

    int committed = 0;
    if (!mutexInit(&shared->mutex)) {
        printf("    Failed to create mutex!");
    } else {
        Scanner scanner = {};
        Outcome outcome = OUTCOME_UNDECIDED;
        Thread reader = {};
        DWORD total = 0;
        ULONGLONG startTime = GetTickCount64();
        while (outcome == OUTCOME_UNDECIDED) {
            shared->bytesRead = 0;
            shared->record.pipe = readEnd;
            shared->record.buffer = shared->buffer;
            shared->record.size = READ_BUFFER_SIZE;
            shared->record.bytesRead = &shared->bytesRead;
            shared->record.lock = &shared->mutex;
            shared->record.done = 0;
            if (!threadCreate(&reader, jreReadPipe, &shared->record)) {
                printf("\n");
                printf("    Failed to create pipe reader thread!\n");
                outcome = OUTCOME_FAILURE;
                break;
            }
            if (!waitForRead(shared, total == 0 ? POLLS_FOR_FIRST_READ : POLLS_PER_READ)) {
                printf("\n");
                printf("    Invalid Java version output (timeout).\n");
                outcome = OUTCOME_TIMEOUT;
                break;
            }
            int result = 0;
            if (!threadJoin(&reader, &result)) {
                printf("\n");
                printf("    Failed to join the finished pipe reader thread...\n");
                outcome = OUTCOME_FAILURE;
                break;
            }
            DWORD count = shared->bytesRead;
            if ((!result || count == 0) && scanner.mismatched) {
                // The output ended inside a line that did not match.
                outcome = judgeMismatchedLine(&scanner);
                if (outcome != OUTCOME_UNDECIDED) break;
            }
            if (!result) {
                printf("\n");
                printf("    Invalid Java version output (read error).\n");
                outcome = OUTCOME_FAILURE;
                break;
            }
            if (count == 0) {
                printf("\n");
                printf("    Invalid Java version output (end of stream).\n");
                outcome = OUTCOME_FAILURE;
                break;
            }
            fwrite(shared->buffer, 1, count, stdout);
            outcome = scanChunk(&scanner, shared->buffer, count);
            total += count;
            if (outcome == OUTCOME_UNDECIDED && total >= OUTPUT_LIMIT) {
                printf("\n");
                printf("    Invalid Java version output (over 64 KiB).\n");
                outcome = OUTCOME_FAILURE;
            } else if (outcome == OUTCOME_UNDECIDED && GetTickCount64() - startTime >= TIME_LIMIT_MS) {
                printf("\n");
                printf("    Invalid Java version output (over 15 seconds).\n");
                outcome = OUTCOME_FAILURE;
            }
        }

        if (outcome == OUTCOME_SUCCESS) {
            scanner.version[scanner.collected] = '\0';
            if (jreParseVersion(scanner.version)) {
                JreEntry *candidate = jreCandidate();
                candidate->javawDir = folder;
                printf("\n");
                printf("    version %s\n", candidate->version);
                jreNoteBitness(candidate);
                committed = addCandidate();
            } else {
                printf("\n");
                printf("    Invalid Java version output (mangled).\n");
            }
            // The child has printed its version and ends by itself.
        } else {
            int ended = endChild(child.process);
            if (outcome == OUTCOME_TIMEOUT && ended) {
                // The read ends now that the child's end of the pipe is gone,
                // unless something else the child started still holds it.
                int result = 0;
                if (waitForRead(shared, POLLS_AFTER_KILL) && threadJoin(&reader, &result))
                    printf("    Joined the timed out pipe reader thread(return code %i)\n", result);
                else
                    printf("    Failed to join the timed out pipe reader thread!\n");
            }
        }

        if (threadIsHeld(&reader)) {
            // A reader that could not be joined may still be in its read.
            printf("    Leaving the pipe reader thread running; its record stays allocated\n");
            threadDetach(&reader);
            *readerLeft = 1;
        } else if (!mutexDestroy(&shared->mutex)) {
            printf("    Failed to destroy probe mutex in jreProbe!\n");
        }
    }

    if (!*readerLeft) CloseHandle(readEnd);
    CloseHandle(child.process);
    CloseHandle(child.thread);
    return committed;
}

}  // namespace

int jreReadPipe(void *argument)
{
    PipeRead *record = static_cast<PipeRead *>(argument);
    BOOL ok = ReadFile(record->pipe, record->buffer, record->size, record->bytesRead, nullptr);
    if (!mutexLock(record->lock)) {
        printf("    Failed to lock probe mutex in jreReadPipe!\n");
        return ok ? 1 : 0;
    }
    record->done = 1;
    if (!mutexUnlock(record->lock)) printf("    Failed to unlock probe mutex in jreReadPipe!\n");
    return ok ? 1 : 0;
}

int jreProbe(char *folder)
{
    printf("  Unidentified JRE %s, Checking version:\n", folder);
    if (!jreCandidate()) return 0;

    int committed = 0;
    int fileUnparsable = 0;
    if (probeVersionFile(folder, &committed, &fileUnparsable)) return committed;
    if (probeReleaseFile(folder, &committed)) return committed;
    if (fileUnparsable) printf("    Could not be parsed, running java -version");

    ReaderShared *shared = static_cast<ReaderShared *>(calloc(1, sizeof(ReaderShared)));
    if (!shared) {
        printf("    Failed to allocate the pipe reader record, skipping\n");
        return 0;
    }
    int readerLeft = 0;
    committed = probeCommand(folder, shared, &readerLeft);
    // Deliberately not freed when a reader thread was given up: it may still
    // write into the buffer and the count and take the mutex.
    if (!readerLeft) free(shared);
    return committed;
}
