// Native tests of the ZIP reader: well-formed archives of every supported
// kind, and hostile ones that must fail with the named error before anything
// beyond the declared size is produced.
#include "unpack/zip_file.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "tests/native/zip/zip_builder.h"

using namespace zipbuild;

namespace {

// Builds archives in memory with zipbuild, opens them with the reader and compares what comes out
// with what went in. Opened keeps the bytes next to the reader that works on them and closes it at
// the end of the scope, while sinkWrite gathers extracted bytes in a Sink and can refuse more.
// Faulty archives are split by when the fault must show: at opening, or only when the one bad
// entry is extracted. The last tests check the decoding of DOS time stamps and extraction to a
// real file.
struct Sink {
    std::string bytes;
    size_t refuseAfter = SIZE_MAX;  // write returns 0 once this many bytes arrived
};

// Appends the block before it compares, so the bytes of a refused block are kept too. With a limit
// of 100, a total of 100 is still accepted and 101 is refused; the default limit never refuses.
int sinkWrite(void *context, const unsigned char *bytes, size_t count)
{
    Sink *sink = static_cast<Sink *>(context);
    sink->bytes.append((const char *)bytes, count);
    return sink->bytes.size() <= sink->refuseAfter;
}

// The archive member is filled before the constructor body runs, so the reader is given the
// address of the copy held here and not that of the caller's string, which is often a temporary.
struct Opened {
    ZipReader reader;
    std::string archive;  // kept alive for the reader
    int ok;
    explicit Opened(const std::string &bytes) : archive(bytes)
    {
        memset(&reader, 0, sizeof reader);
        ok = zipOpenMemory(&reader, archive.data(), archive.size());
    }
    ~Opened()
    {
        // Only a successful open is closed; zipClose reports failure for a reader that never
        // opened.
        if (ok) zipClose(&reader);
    }
};

// The buffer holds 1023 characters and the terminator, ample for the names used here; a longer
// name would come back cut.
std::string nameOf(const ZipReader *reader, size_t index)
{
    char name[1024];
    zipEntryName(reader, index, name, sizeof name);
    return name;
}

}  // namespace

TEST(ZipReader, ReadsStoredAndDeflatedEntriesInDirectoryOrder)
{
    std::string text = compressible(300000);
    std::string random = noise(70000);
    // The order here is the order of the indexes below, and both arrays must be kept in step with
    // it.
    Opened zip(archiveOf({folder("jre/"), file("jre/release", text, 8), file("jre/bin/java.exe", random, 0),
                          file("jre/empty", "", 8), file("jre/empty-stored", "", 0)}));
    ASSERT_EQ(zip.ok, 1) << "error " << zip.reader.error;
    ASSERT_EQ(zipEntryCount(&zip.reader), 5u);
    const char *names[] = {"jre/", "jre/release", "jre/bin/java.exe", "jre/empty", "jre/empty-stored"};
    // A null pointer stands for empty content; the folder at index 0 is skipped before extraction.
    const std::string *contents[] = {nullptr, &text, &random, nullptr, nullptr};
    for (size_t i = 0; i < 5; i++) {
        EXPECT_EQ(nameOf(&zip.reader, i), names[i]) << "index " << i;
        EXPECT_EQ(zipEntryIsFolder(&zip.reader, i), i == 0 ? 1 : 0) << "index " << i;
        if (i == 0) continue;
        // A new sink for each entry, since sinkWrite appends to what is already there.
        Sink sink;
        EXPECT_EQ(zipExtract(&zip.reader, i, sinkWrite, &sink), 1) << names[i] << " error " << zip.reader.error;
        std::string expected = contents[i] ? *contents[i] : std::string();
        EXPECT_EQ(sink.bytes.size(), expected.size()) << names[i];
        // Compared as a truth value, so that a mismatch does not print hundreds of thousands of
        // bytes.
        EXPECT_TRUE(sink.bytes == expected) << names[i];
    }
}

TEST(ZipReader, TellsFoldersBySlashOrAttribute)
{
    Entry slash = folder("a/");
    // Without attributes, only the slash at the end of the name can mark this one as a folder.
    slash.externalAttributes = 0;
    // The opposite case: no slash, so the attributes set by folder() have to decide.
    Entry attribute = folder("b");
    Entry plain = file("c", "x");
    Entry dosFile = file("d/", "");  // a slash wins over missing attributes
    dosFile.externalAttributes = 0x20;
    Opened zip(archiveOf({slash, attribute, plain, dosFile}));
    ASSERT_EQ(zip.ok, 1);
    int expected[] = {1, 1, 0, 1};
    for (size_t i = 0; i < 4; i++) EXPECT_EQ(zipEntryIsFolder(&zip.reader, i), expected[i]) << "index " << i;
    EXPECT_EQ(zipEntryIsFolder(&zip.reader, 4), 0) << "index past the end";
}

TEST(ZipReader, CutsNamesToTheCallersBuffer)
{
    Opened zip(archiveOf({file("jre/bin/javaw.exe", "x")}));
    ASSERT_EQ(zip.ok, 1);
    char name[8];
    // A known filling, so that a write beyond the given capacity can be seen.
    memset(name, '#', sizeof name);
    // A capacity of 5 leaves room for four characters and the terminator. The result is the number
    // copied, 4, and not the full length of 17.
    size_t copied = zipEntryName(&zip.reader, 0, name, 5);
    EXPECT_EQ(copied, 4u);
    EXPECT_STREQ(name, "jre/");
    EXPECT_EQ(name[5], '#') << "wrote past the capacity";
    // The archive has one entry, so index 3 is out of range: the result is 0, and the buffer must
    // still become an empty string.
    copied = zipEntryName(&zip.reader, 3, name, sizeof name);
    EXPECT_EQ(copied, 0u);
    EXPECT_STREQ(name, "");
}

// Runs each header variant with one deflated and one stored entry. With a descriptor the local
// header has zeros for CRC and sizes, and a stored entry has no end mark of its own in the data,
// so its length must be found elsewhere, as in the central record.
TEST(ZipReader, ReadsDataDescriptorsAndZip64)
{
    std::string text = compressible(100000);
    std::string random = noise(5000);
    struct Case {
        const char *what;
        bool descriptor, zip64Entry, zip64End;
    } cases[] = {
        {"descriptor", true, false, false},
        {"zip64 extra", false, true, false},
        {"zip64 extra with descriptor", true, true, false},
        {"zip64 end record", false, false, true},
        {"everything zip64", true, true, true},
    };
    for (const Case &c : cases) {
        Archive archive;
        archive.entries = {file("a.txt", text, 8), file("b.bin", random, 0)};
        for (Entry &e : archive.entries) {
            e.descriptor = c.descriptor;
            e.zip64 = c.zip64Entry;
        }
        // Independent of the entries' own ZIP64 flag: the end record can be saturated while the
        // entries use plain 32-bit fields, and the other way round.
        archive.zip64End = c.zip64End;
        Opened zip(build(archive));
        ASSERT_EQ(zip.ok, 1) << c.what << " error " << zip.reader.error;
        ASSERT_EQ(zipEntryCount(&zip.reader), 2u) << c.what;
        Sink first, second;
        EXPECT_EQ(zipExtract(&zip.reader, 0, sinkWrite, &first), 1) << c.what << " error " << zip.reader.error;
        EXPECT_EQ(zipExtract(&zip.reader, 1, sinkWrite, &second), 1) << c.what << " error " << zip.reader.error;
        EXPECT_TRUE(first.bytes == text) << c.what << " got " << first.bytes.size() << " bytes";
        EXPECT_TRUE(second.bytes == random) << c.what << " got " << second.bytes.size() << " bytes";
    }
}

// An empty archive is nothing but the 22-byte end record. In the second archive the false
// signature starts 13 bytes before the end, too few for an end record. Its bytes have a literal of
// their own, because an "a" straight after \x06 would be read as part of the hex escape.
TEST(ZipReader, OpensEmptyArchivesAndArchivesWithComments)
{
    Archive empty;
    Opened zipEmpty(build(empty));
    EXPECT_EQ(zipEmpty.ok, 1) << "error " << zipEmpty.reader.error;
    EXPECT_EQ(zipEntryCount(&zipEmpty.reader), 0u);

    Archive commented;
    commented.entries = {file("x", "hello")};
    // A comment that itself contains an end record signature must not be
    // taken for the end record.
    commented.comment = std::string("PK\x05\x06", 4) + "a comment";
    Opened zip(build(commented));
    ASSERT_EQ(zip.ok, 1) << "error " << zip.reader.error;
    EXPECT_EQ(zipEntryCount(&zip.reader), 1u);
    Sink sink;
    EXPECT_EQ(zipExtract(&zip.reader, 0, sinkWrite, &sink), 1);
    EXPECT_EQ(sink.bytes, "hello");
}

// Archives that must not open at all.
TEST(ZipReader, RefusesToOpenMalformedArchives)
{
    // Base for the cases that cut bytes off. It has no comment, so losing the last 3 bytes already
    // breaks the 22-byte end record.
    std::string good = archiveOf({folder("jre/"), file("jre/a", compressible(1000)), file("jre/b", "bb", 0)});
    // Builds the same three entries anew, with one change applied before the bytes are made. The
    // parameter is a plain function pointer, so the lambdas passed in cannot capture anything.
    auto with = [](void (*change)(Archive &)) {
        Archive archive;
        archive.entries = {folder("jre/"), file("jre/a", compressible(1000)), file("jre/b", "bb", 0)};
        change(archive);
        return build(archive);
    };
    // The true count is 3, so 4, 60000 and 2 are all wrong, yet each fits the 16-bit field; 1 <<
    // 40 needs the ZIP64 record. The size ~0 - 10, added to the directory's offset, passes 2^64
    // and becomes a small number, so a plain check of the sum against the archive's length would
    // accept it.
    struct Case {
        const char *what;
        std::string bytes;
        int error;
    } cases[] = {
        {"zero bytes", "", ZIP_ERR_NOT_ZIP},
        {"not a zip", std::string(4096, 'x'), ZIP_ERR_NOT_ZIP},
        {"download cut short", good.substr(0, good.size() / 2), ZIP_ERR_NOT_ZIP},
        {"end record cut", good.substr(0, good.size() - 3), ZIP_ERR_NOT_ZIP},
        {"count too high", with([](Archive &a) { a.overrideEntryCount = true; a.entryCount = 4; }), ZIP_ERR_ENTRY_COUNT},
        {"count far too high", with([](Archive &a) { a.overrideEntryCount = true; a.entryCount = 60000; }),
         ZIP_ERR_ENTRY_COUNT},
        {"count too low", with([](Archive &a) { a.overrideEntryCount = true; a.entryCount = 2; }), ZIP_ERR_ENTRY_COUNT},
        {"directory offset past the end", with([](Archive &a) { a.overrideDirectoryOffset = true; a.directoryOffset = 0x7ffffff0; }),
         ZIP_ERR_DIRECTORY},
        {"directory size past the end", with([](Archive &a) { a.overrideDirectorySize = true; a.directorySize = 0xfffffff0; }),
         ZIP_ERR_DIRECTORY},
        {"directory offset off by one", with([](Archive &a) { a.overrideDirectoryOffset = true; a.directoryOffset = 1; }),
         ZIP_ERR_DIRECTORY},
        {"local header past the end", with([](Archive &a) { a.entries[1].overrideLocalOffset = true; a.entries[1].localOffset = 0xfffffff0; }),
         ZIP_ERR_LOCAL_HEADER},
        {"zip64 count lies", with([](Archive &a) { a.zip64End = true; a.overrideEntryCount = true; a.entryCount = 1ull << 40; }),
         ZIP_ERR_ENTRY_COUNT},
        {"zip64 offset past the end",
         with([](Archive &a) { a.zip64End = true; a.overrideDirectoryOffset = true; a.directoryOffset = 1ull << 62; }),
         ZIP_ERR_DIRECTORY},
        {"zip64 size wraps around",
         with([](Archive &a) { a.zip64End = true; a.overrideDirectorySize = true; a.directorySize = ~0ull - 10; }),
         ZIP_ERR_DIRECTORY},
    };
    for (const Case &c : cases) {
        ZipReader reader;
        memset(&reader, 0, sizeof reader);
        std::string bytes = c.bytes;
        // The case of zero bytes passes a null pointer together with size 0, which must be refused
        // like other input that is no archive.
        int ok = zipOpenMemory(&reader, bytes.empty() ? nullptr : bytes.data(), bytes.size());
        EXPECT_EQ(ok, 0) << c.what;
        EXPECT_EQ(reader.error, c.error) << c.what;
        EXPECT_EQ(zipEntryCount(&reader), 0u) << c.what;
        EXPECT_EQ(zipClose(&reader), 0) << c.what << ": a failed open leaves nothing to close";
    }

    // A ZIP64 locator whose record offset points past the locator.
    std::string bytes = with([](Archive &a) { a.zip64End = true; });
    // The file ends with the 20-byte locator and the 22-byte end record, as there is no comment,
    // so the locator starts 42 bytes before the end.
    size_t locator = bytes.size() - 22 - 20;
    // The offset field follows the signature and a disk number, 4 bytes each. It is patched here
    // because Archive has no override for it.
    for (int i = 0; i < 8; i++) bytes[locator + 8 + i] = (char)0x7f;
    ZipReader reader;
    memset(&reader, 0, sizeof reader);
    EXPECT_EQ(zipOpenMemory(&reader, bytes.data(), bytes.size()), 0);
    EXPECT_EQ(reader.error, ZIP_ERR_DIRECTORY);
}

// Archives that open, with one entry that must fail to extract.
TEST(ZipReader, RefusesHostileEntries)
{
    std::string text = compressible(200000);
    struct Case {
        const char *what;
        Entry entry;
        int error;
    };
    std::vector<Case> cases;
    // Takes the entry by value, so the blocks below can change the same entry and add it again as
    // another case.
    auto add = [&](const char *what, Entry entry, int error) { cases.push_back({what, entry, error}); };
    {
        Entry e = file("crc", text, 8);
        e.overrideCrc = true;
        // One flipped bit is enough to make the CRC wrong whatever the text is.
        e.crc = crcOf(text) ^ 1;
        add("deflated, corrupt CRC", e, ZIP_ERR_CRC);
        // The same wrong CRC without compression, so that the check is tested for stored data as
        // well.
        e.method = 0;
        add("stored, corrupt CRC", e, ZIP_ERR_CRC);
    }
    {
        // A bomb: the stream inflates to far more than the size declared.
        Entry e = file("bomb", std::string(20 * 1024 * 1024, 'A'), 8);
        e.overrideUncompressedSize = true;
        // The stream yields 20 MiB against 1000 bytes declared; extraction must stop instead of
        // handing over the surplus.
        e.uncompressedSize = 1000;
        add("bomb", e, ZIP_ERR_TOO_LONG);
        // The limit itself: the stream has exactly one byte more than declared.
        e.uncompressedSize = 20 * 1024 * 1024 - 1;
        add("one byte over", e, ZIP_ERR_TOO_LONG);
        // Now the stream ends properly but one byte early, which is a different error from too
        // much data.
        e.uncompressedSize = 20 * 1024 * 1024 + 1;
        add("one byte short", e, ZIP_ERR_SIZE);
    }
    {
        Entry e = file("cut", text, 8);
        e.overrideCompressedSize = true;
        // The rest of the stream is still in the archive, but the reader is told that only 100
        // bytes belong to the entry.
        e.compressedSize = 100;
        add("deflate stream cut short", e, ZIP_ERR_DATA);
        // Nearly 2 GiB, far more than the archive holds, so the entry must fail on its range
        // before anything is inflated.
        e.compressedSize = 0x7ffffff0;
        add("compressed size past the end", e, ZIP_ERR_LOCAL_HEADER);
    }
    {
        Entry e = file("stored", "0123456789", 0);
        e.overrideCompressedSize = true;
        // A stored entry must have equal sizes; here 5 is declared against the 10 bytes of data.
        e.compressedSize = 5;
        add("stored sizes differ", e, ZIP_ERR_SIZE);
    }
    {
        Entry e = file("garbage", "", 8);
        // The low three bits of the first byte mark a last block of type 3, which deflate
        // reserves, so inflating fails at once.
        e.rawCompressed = std::string("\xff\xff\xff\xff\xff\xff", 6);
        add("not a deflate stream", e, ZIP_ERR_DATA);
    }
    {
        Entry e = file("secret", "data", 0);
        // Bit 0 marks an encrypted entry. The data is plain, so the flag alone must cause the
        // refusal.
        e.flags = 1;
        add("encrypted", e, ZIP_ERR_ENCRYPTED);
        // Bit 0 together with bit 6, the mark for strong encryption.
        e.flags = 0x41;
        add("strongly encrypted", e, ZIP_ERR_ENCRYPTED);
    }
    {
        // Method 12 is neither stored nor deflated, and build() writes the number as given.
        Entry e = file("bzip2", "data", 12);
        e.rawCompressed = "BZh9";
        add("bzip2", e, ZIP_ERR_METHOD);
    }
    {
        Entry e = file("elsewhere", "data", 0);
        e.overrideLocalOffset = true;
        // Offset 2 lies in the middle of the first entry's signature.
        e.localOffset = 2;  // inside the buffer, but no local header there
        add("local offset at no header", e, ZIP_ERR_LOCAL_HEADER);
    }
    for (const Case &c : cases) {
        // The bad entry sits at index 1, behind a good one. The open must succeed, because these
        // faults are to be reported by zipExtract.
        Opened zip(archiveOf({file("ok", "fine"), c.entry}));
        ASSERT_EQ(zip.ok, 1) << c.what << " error " << zip.reader.error;
        Sink sink;
        EXPECT_EQ(zipExtract(&zip.reader, 1, sinkWrite, &sink), 0) << c.what;
        EXPECT_EQ(zip.reader.error, c.error) << c.what;
        ZipEntryInfo info;
        ASSERT_EQ(zipEntryStat(&zip.reader, 1, &info), 1);
        // Some bytes may have reached the sink before the error, as with a wrong CRC; the declared
        // size is the upper limit, not zero.
        EXPECT_LE(sink.bytes.size(), info.uncompressedSize) << c.what << ": more than the declared size handed over";
        // The other entry still extracts: one bad entry does not spoil the reader.
        Sink other;
        EXPECT_EQ(zipExtract(&zip.reader, 0, sinkWrite, &other), 1) << c.what;
        EXPECT_EQ(other.bytes, "fine") << c.what;
    }
}

TEST(ZipReader, StopsWhenTheDestinationRefuses)
{
    Opened zip(archiveOf({file("big", compressible(2000000), 8)}));
    ASSERT_EQ(zip.ok, 1);
    Sink sink;
    // Far below the 2000000 bytes of the entry, so the refusal comes while data is still left.
    sink.refuseAfter = 100;
    EXPECT_EQ(zipExtract(&zip.reader, 0, sinkWrite, &sink), 0);
    EXPECT_EQ(zip.reader.error, ZIP_ERR_WRITE);
    // There is no entry 1, and the error must change from the earlier write error to the one for
    // the index.
    EXPECT_EQ(zipExtract(&zip.reader, 1, sinkWrite, &sink), 0);
    EXPECT_EQ(zip.reader.error, ZIP_ERR_INDEX);
}

// The date holds years since 1980 from bit 9, the month from bit 5 and the day below; the time
// holds hours from bit 11, minutes from bit 5 and seconds halved. So 28 in the first case means 56
// seconds, 29 is the largest valid value with 58, and 30 would be 60 and is refused.
TEST(ZipReader, DecodesDosTimeStamps)
{
    struct Case {
        unsigned date, time;
        int ok;
        ZipDateTime expected;
    } cases[] = {
        {((2021 - 1980) << 9) | (6 << 5) | 15, (12 << 11) | (34 << 5) | 28, 1, {2021, 6, 15, 12, 34, 56}},
        {(0 << 9) | (1 << 5) | 1, 0, 1, {1980, 1, 1, 0, 0, 0}},
        {((2024 - 1980) << 9) | (2 << 5) | 29, (23 << 11) | (59 << 5) | 29, 1, {2024, 2, 29, 23, 59, 58}},
        {((2023 - 1980) << 9) | (2 << 5) | 29, 0, 0, {}},  // no 29 February in 2023
        {0, 0, 0, {}},                                     // month 0
        {(0 << 9) | (13 << 5) | 1, 0, 0, {}},
        {(0 << 9) | (4 << 5) | 31, 0, 0, {}},
        {(0 << 9) | (1 << 5) | 1, (24 << 11), 0, {}},
        {(0 << 9) | (1 << 5) | 1, (60 << 5), 0, {}},
        {(0 << 9) | (1 << 5) | 1, 30, 0, {}},  // 60 seconds
    };
    for (const Case &c : cases) {
        ZipDateTime got = {};
        int ok = zipDosDateTime(c.date, c.time, &got);
        EXPECT_EQ(ok, c.ok) << "date 0x" << std::hex << c.date << " time 0x" << c.time;
        // A refused stamp has no expected fields to compare.
        if (!ok || !c.ok) continue;
        EXPECT_EQ(got.year, c.expected.year);
        EXPECT_EQ(got.month, c.expected.month);
        EXPECT_EQ(got.day, c.expected.day);
        EXPECT_EQ(got.hour, c.expected.hour);
        EXPECT_EQ(got.minute, c.expected.minute);
        EXPECT_EQ(got.second, c.expected.second);
    }
}

TEST(ZipReaderFile, WritesTheFileWithItsTimeAndRemovesAFailedOne)
{
    // The time stamp is read as local time, so the zone is fixed to give one expected value on
    // every machine; tzset makes the change take effect.
    setenv("TZ", "UTC", 1);
    tzset();
    // A writable array, because mkdtemp puts the real name in place of the X characters; the path
    // is copied only after that.
    char folderTemplate[] = "/tmp/zip_reader_test.XXXXXX";
    ASSERT_NE(mkdtemp(folderTemplate), nullptr);
    std::string folderPath = folderTemplate;
    std::string text = compressible(123456);
    Entry bad = file("bad", text, 8);
    bad.overrideCrc = true;
    bad.crc = 1;
    Opened zip(archiveOf({file("good", text, 8), bad}));
    ASSERT_EQ(zip.ok, 1);

    std::string goodPath = folderPath + "/good";
    {
        // The inner block closes the stream, so the old content is on disk before the extraction
        // opens the same path.
        std::ofstream old(goodPath);
        old << std::string(500000, 'o');  // longer than the entry: must be truncated
    }
    ASSERT_EQ(zipExtractToFile(&zip.reader, 0, goodPath.c_str()), 1) << "error " << zip.reader.error;
    std::ifstream in(goodPath, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    EXPECT_TRUE(content.str() == text) << "got " << content.str().size() << " bytes";
    struct stat info;
    ASSERT_EQ(stat(goodPath.c_str(), &info), 0);
    // 2021-06-15 12:34:56 UTC
    EXPECT_EQ((long long)info.st_mtime, 1623760496LL);

    std::string badPath = folderPath + "/bad";
    // The CRC can be judged only after the data has been written, so a file already exists by then
    // and has to be removed.
    EXPECT_EQ(zipExtractToFile(&zip.reader, 1, badPath.c_str()), 0);
    EXPECT_EQ(zip.reader.error, ZIP_ERR_CRC);
    EXPECT_NE(access(badPath.c_str(), F_OK), 0) << "the failed file was left behind";

    // Parent folders are not created, so opening the file fails and is reported as a write error.
    std::string missingFolder = folderPath + "/no/such/folder/good";
    EXPECT_EQ(zipExtractToFile(&zip.reader, 0, missingFolder.c_str()), 0);
    EXPECT_EQ(zip.reader.error, ZIP_ERR_WRITE);

    unlink(goodPath.c_str());
    // Removes only an empty folder, so the good file has to go first.
    rmdir(folderPath.c_str());
}
