// readEnvironmentVariable in a UTF-8 process: values with characters of every
// UTF-8 length arrive whole, and a value that does not fit is reported.
//
// Wine 8 differs from Windows here: its GetEnvironmentVariableA counts UTF-16
// units instead of bytes under the UTF-8 code page, so "C:\Отчёт\bin"
// comes back as its first 12 bytes; the table fails that way if the reader
// goes back to the ANSI call.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "common/environment.h"

namespace {

struct Read {
    DWORD result;
    std::string text;
};

Read readVariable(const char *name, DWORD capacity)
{
    std::vector<char> buffer(capacity + 8, 'X');
    DWORD result = readEnvironmentVariable(name, buffer.data(), capacity);
    return {result, buffer.data()};
}

}  // namespace

TEST(ReadEnvironmentVariable, Table)
{
    const struct {
        const wchar_t *value;  // set as UTF-16; nullptr: not set
        DWORD capacity;
        DWORD result;
        const char *text;
    } cases[] = {
        {L"C:\\Java\\bin", 64, 11, "C:\\Java\\bin"},
        {L"C:\\\x041e\x0442\x0447\x0451\x0442\\bin", 64, 17, "C:\\\xd0\x9e\xd1\x82\xd1\x87\xd1\x91\xd1\x82\\bin"},
        {L"\x03a9\x03bc\x03ad\x03b3\x03b1", 64, 10, "\xce\xa9\xce\xbc\xce\xad\xce\xb3\xce\xb1"},
        {L"\x6d4b\x8bd5;x", 64, 8, "\xe6\xb5\x8b\xe8\xaf\x95;x"},
        {L"a\xd83d\xde00z", 64, 6, "a\xf0\x9f\x98\x80z"},
        // Exactly the room for the bytes and the NUL, then one byte less: the
        // need is counted in bytes, not in UTF-16 units.
        {L"\x6d4b\x8bd5", 7, 6, "\xe6\xb5\x8b\xe8\xaf\x95"},
        {L"\x6d4b\x8bd5", 6, 7, ""},
        {L"\x6d4b\x8bd5", 3, 7, ""},
        {L"", 64, 0, ""},
        {nullptr, 64, 0, ""},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(SetEnvironmentVariableW(L"QUILL_UNIT_VALUE", c.value));
        Read got = readVariable("QUILL_UNIT_VALUE", c.capacity);
        EXPECT_EQ(c.result, got.result) << "capacity " << c.capacity << " text " << testing::PrintToString(got.text);
        EXPECT_EQ(std::string(c.text), got.text) << "capacity " << c.capacity;
    }
    SetEnvironmentVariableW(L"QUILL_UNIT_VALUE", nullptr);
}
