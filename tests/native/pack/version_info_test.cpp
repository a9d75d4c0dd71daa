/*
 * Tests how applyVersionFields creates or edits the version resource in a resource list, and how
 * versionFieldsWithDefaults fills in fields that were not given. Results are checked in the raw
 * bytes: valueAfterKey finds a text by its UTF-16 key, and fixedVersions reads the numeric
 * versions of the fixed part. Both depend on the resource's layout, in which a node has a 6-byte
 * header, a key ending in NUL, padding to 4 bytes and then its value. Refusals are checked by
 * their exact message.
 */
#include <gtest/gtest.h>

#include "tools/pack/version_info.h"

// Finds the UTF-16 text value stored after key in a version resource.
static std::string valueAfterKey(const Bytes &data, const char *key)
{
    Bytes pattern;
    for (const char *p = key; *p; p++) appendU16(pattern, (uint16_t)*p);
    // With the terminating NUL in the pattern, a longer key that merely starts with this one does
    // not match.
    appendU16(pattern, 0);
    auto at = std::search(data.begin(), data.end(), pattern.begin(), pattern.end());
    if (at == data.end()) return "<absent>";
    // Three 16-bit words stand before the key: the node's length, the value's length and the type.
    // The value's length is therefore at node + 2.
    size_t node = (size_t)(at - data.begin()) - 6;
    // Padding is counted from the start of the resource, so the offset is aligned and not the
    // address.
    size_t p = (size_t)alignUp((size_t)(at - data.begin()) + pattern.size(), 4);
    std::string out;
    // The value's length counts UTF-16 units with the NUL, which the loop leaves out: "Numo" is
    // stored as 5 and gives 4 characters. Each unit is cut to one byte, so U+00E4 comes back as
    // \xe4, and units above 0xff would not survive.
    for (uint16_t i = 0; i + 1 < readU16(data, node + 2); i++) out.push_back((char)readU16(data, p + 2 * i));
    return out;
}

TEST(VersionInfo, FreshResourceWithFields)
{
    ResourceList list;
    std::string error;
    // a umlaut, U+00E4, given in UTF-8 and stored as one UTF-16 unit.
    ASSERT_TRUE(applyVersionFields(&list, {{"product-name", "Numo \xc3\xa4"}, {"company", "Bracken"},
                                           {"product-version", "2.5.1.9"}},
                                   &error))
        << error;
    ASSERT_EQ(list.size(), 1u);
    const Bytes &v = list[0].data;
    EXPECT_EQ(readU16(v, 0), v.size()) << "the root's length is the whole resource";
    EXPECT_EQ(valueAfterKey(v, "ProductName"), "Numo \xe4");
    EXPECT_EQ(valueAfterKey(v, "CompanyName"), "Bracken");
    EXPECT_EQ(valueAfterKey(v, "ProductVersion"), "2.5.1.9");
    // No file-version was given, so the product version fills both texts.
    EXPECT_EQ(valueAfterKey(v, "FileVersion"), "2.5.1.9");
    // VS_FIXEDFILEINFO right after the key "VS_VERSION_INFO" and its padding.
    size_t fixed = (size_t)alignUp(6 + 2 * 16, 4);
    EXPECT_EQ(readU32(v, fixed), 0xFEEF04BDu);
    // Each word packs two numbers, the earlier one in the high half: 2.5 is 0x00020005 and 1.9 is
    // 0x00010009. Offsets 8 and 12 hold the file version, and 16 the high word of the product
    // version.
    EXPECT_EQ(readU32(v, fixed + 8), 0x00020005u);
    EXPECT_EQ(readU32(v, fixed + 12), 0x00010009u);
    EXPECT_EQ(readU32(v, fixed + 16), 0x00020005u);
}

TEST(VersionInfo, EditingKeepsOtherFieldsAndIsStable)
{
    ResourceList list;
    std::string error;
    ASSERT_TRUE(applyVersionFields(&list, {{"product-name", "A much longer product name"}, {"company", "C"}}, &error));
    Bytes first = list[0].data;
    // Shortens one value and later restores it, so node lengths and padding have to be worked out
    // again each time. A stale length would show as a difference from the first bytes.
    ASSERT_TRUE(applyVersionFields(&list, {{"product-name", "B"}}, &error)) << error;
    EXPECT_EQ(valueAfterKey(list[0].data, "ProductName"), "B");
    EXPECT_EQ(valueAfterKey(list[0].data, "CompanyName"), "C");
    EXPECT_LT(list[0].data.size(), first.size());
    ASSERT_TRUE(applyVersionFields(&list, {{"product-name", "A much longer product name"}}, &error));
    EXPECT_EQ(list[0].data, first) << "parse and write give the same bytes back";
}

// The fixed part's four version words: file (MS, LS), product (MS, LS).
static std::vector<uint32_t> fixedVersions(const Bytes &v)
{
    size_t fixed = (size_t)alignUp(6 + 2 * 16, 4);
    return {readU32(v, fixed + 8), readU32(v, fixed + 12), readU32(v, fixed + 16), readU32(v, fixed + 20)};
}

TEST(VersionInfo, NumericVersionFromTheTextsLeadingNumbers)
{
    // Numbers are read while a dot leads directly to another digit; missing ones are 0.
    // "2024.10.rc1" gives 2024 and 10, or 0x07E8000A, and in "1 .2" the space ends the reading
    // after 1. A fifth number is ignored, and leading zeros do not mean octal: 0012 is 12.
    struct Case {
        const char *text;
        uint32_t ms, ls;
    } cases[] = {
        {"2.1.0", 0x00020001, 0x00000000},
        {"1.2-SNAPSHOT", 0x00010002, 0x00000000},
        {"3.0.1.7.9", 0x00030000, 0x00010007},
        {"7", 0x00070000, 0x00000000},
        {"1.", 0x00010000, 0x00000000},
        {"1 .2", 0x00010000, 0x00000000},
        {"1..2", 0x00010000, 0x00000000},
        {"2024.10.rc1", 0x07E8000A, 0x00000000},
        {"0.0.1-beta+5", 0x00000000, 0x00010000},
        {"65535.65535.65535.65535", 0xFFFFFFFF, 0xFFFFFFFF},
        {"0012.3", 0x000C0003, 0x00000000},
    };
    for (const Case &c : cases) {
        ResourceList list;
        std::string error;
        ASSERT_TRUE(applyVersionFields(&list, {{"product-version", c.text}}, &error)) << c.text << ": " << error;
        std::vector<uint32_t> got = fixedVersions(list[0].data);
        // The file version comes first and then the product version; they are equal here because
        // only product-version was given.
        EXPECT_EQ(got, (std::vector<uint32_t>{c.ms, c.ls, c.ms, c.ls})) << c.text;
        EXPECT_EQ(valueAfterKey(list[0].data, "ProductVersion"), c.text) << "the text is kept whole";
        EXPECT_EQ(valueAfterKey(list[0].data, "FileVersion"), c.text) << "product-version stands for both";
    }
}

TEST(VersionInfo, VersionsThatStartWithNoNumberAreRefused)
{
    for (const char *field : {"product-version", "file-version"}) {
        // Besides texts that do not start with a digit, a number over 65535 is refused in the
        // first, second or fourth place, since each has only 16 bits. It is not treated as the end
        // of the number, as a suffix would be.
        for (const char *bad : {"", ".1", "-1", "v1.2", " 1", "SNAPSHOT", "65536", "1.65536", "1.2.3.99999"}) {
            ResourceList list;
            std::string error;
            EXPECT_FALSE(applyVersionFields(&list, {{field, bad}}, &error)) << field << " " << bad;
            EXPECT_EQ(error, std::string(field) +
                                 " must start with up to four numbers from 0 to 65535 separated by dots (such as "
                                 "2.1.0 or 1.2-SNAPSHOT), got \"" + bad + "\"")
                << error;
        }
    }
}

TEST(VersionInfo, FileVersionOfItsOwnWhicheverOrder)
{
    typedef std::vector<std::pair<std::string, std::string>> Fields;
    // The file version must not be overwritten by the product version's fallback, even when the
    // product version is applied after it.
    for (const Fields &fields : {Fields{{"product-version", "2.0-beta"}, {"file-version", "2.0.0.417"}},
                                 Fields{{"file-version", "2.0.0.417"}, {"product-version", "2.0-beta"}}}) {
        ResourceList list;
        std::string error;
        ASSERT_TRUE(applyVersionFields(&list, fields, &error)) << error;
        EXPECT_EQ(valueAfterKey(list[0].data, "ProductVersion"), "2.0-beta");
        EXPECT_EQ(valueAfterKey(list[0].data, "FileVersion"), "2.0.0.417");
        // 417 is 0x1A1, in the low half of the file version's second word. "2.0-beta" yields only
        // 2 and 0, so the product version's second word is 0.
        EXPECT_EQ(fixedVersions(list[0].data), (std::vector<uint32_t>{0x00020000, 0x000001A1, 0x00020000, 0}));
    }
}

TEST(VersionInfo, EveryStandardField)
{
    ResourceList list;
    std::string error;
    ASSERT_TRUE(applyVersionFields(&list,
                                   {{"product-name", "Numo"},
                                    {"company", "Bracken & Sons"},
                                    {"file-description", "Numo number cruncher"},
                                    {"copyright", "(c) 2024 Bracken & Sons"},
                                    {"original-filename", "Numo.exe"},
                                    {"internal-name", "numo"},
                                    {"product-version", "1.2-SNAPSHOT"},
                                    {"file-version", "1.2.0.31"}},
                                   &error))
        << error;
    // v refers to the data inside list, so the values are checked before list is passed to
    // applyVersionFields again.
    const Bytes &v = list[0].data;
    struct {
        const char *key, *value;
    } want[] = {{"ProductName", "Numo"},
                {"CompanyName", "Bracken & Sons"},
                {"FileDescription", "Numo number cruncher"},
                {"LegalCopyright", "(c) 2024 Bracken & Sons"},
                {"OriginalFilename", "Numo.exe"},
                {"InternalName", "numo"},
                {"ProductVersion", "1.2-SNAPSHOT"},
                {"FileVersion", "1.2.0.31"}};
    for (const auto &w : want) EXPECT_EQ(valueAfterKey(v, w.key), w.value) << w.key;
    EXPECT_FALSE(applyVersionFields(&list, {{"colour", "red"}}, &error));
    EXPECT_EQ(error, "unknown version field \"colour\"");
}

TEST(VersionInfo, DefaultsComeFirstAndGivenFieldsWin)
{
    typedef std::vector<std::pair<std::string, std::string>> Fields;
    // The name becomes the file description, and the output file name serves as both the original
    // and the internal name.
    EXPECT_EQ(versionFieldsWithDefaults("Numo", "Numo.exe", {}),
              (Fields{{"file-description", "Numo"}, {"original-filename", "Numo.exe"}, {"internal-name", "Numo.exe"}}));
    EXPECT_EQ(versionFieldsWithDefaults("", "x.exe", {{"company", "C"}}),
              (Fields{{"original-filename", "x.exe"}, {"internal-name", "x.exe"}, {"company", "C"}}))
        << "without a name the template's description stays";
    ResourceList list;
    std::string error;
    // Fields given by the caller replace the defaults of the same key, while the original
    // filename, which was not given, keeps its default.
    ASSERT_TRUE(applyVersionFields(
        &list, versionFieldsWithDefaults("Numo", "Numo.exe", {{"file-description", "Other"}, {"internal-name", "n"}}),
        &error));
    EXPECT_EQ(valueAfterKey(list[0].data, "FileDescription"), "Other");
    EXPECT_EQ(valueAfterKey(list[0].data, "InternalName"), "n");
    EXPECT_EQ(valueAfterKey(list[0].data, "OriginalFilename"), "Numo.exe");
}

// Every field is UTF-8 text, the defaults too: an output file name of other
// bytes (any bytes make a file name on Linux) is refused, naming the field,
// instead of going into the resource cut short.
TEST(VersionInfo, TextThatIsNotUtf8IsRefusedWhereverItComesFrom)
{
    // In the second case the given original-filename removes one bad default, but internal-name
    // still takes the output file name, so the message names that field. The split in "Br\xe4"
    // "cken" keeps the hex digit "c" out of the escape.
    struct Case {
        std::vector<std::pair<std::string, std::string>> fields;
        const char *error;
    } cases[] = {
        {versionFieldsWithDefaults("Numo", "Caf\xe9.exe", {}),
         "original-filename is not UTF-8 text (byte 0xe9 at offset 3)"},
        {versionFieldsWithDefaults("Numo", "Caf\xe9.exe", {{"original-filename", "Cafe.exe"}}),
         "internal-name is not UTF-8 text (byte 0xe9 at offset 3)"},
        {{{"company", "Br\xe4" "cken"}}, "company is not UTF-8 text (byte 0xe4 at offset 2)"},
        {{{"product-version", "1.2 \xff"}}, "product-version is not UTF-8 text (byte 0xff at offset 4)"},
    };
    for (const Case &c : cases) {
        ResourceList list;
        std::string error;
        EXPECT_FALSE(applyVersionFields(&list, c.fields, &error)) << c.error;
        EXPECT_EQ(error, c.error);
        // The list started empty and must stay so: a refusal may not leave a new resource behind.
        EXPECT_TRUE(list.empty()) << "nothing is written for " << c.error;
    }
    // Defaults that given fields replace are not used, so not checked.
    ResourceList list;
    std::string error;
    EXPECT_TRUE(applyVersionFields(
        &list, versionFieldsWithDefaults("Numo", "Caf\xe9.exe", {{"original-filename", "C.exe"}, {"internal-name", "c"}}),
        &error))
        << error;
    EXPECT_EQ(valueAfterKey(list[0].data, "OriginalFilename"), "C.exe");
    EXPECT_EQ(valueAfterKey(list[0].data, "InternalName"), "c");
}

TEST(VersionInfo, DamagedResources)
{
    Resource damaged;
    damaged.type = resourceId(RES_VERSION);
    damaged.name = resourceId(1);
    damaged.language = 0x409;
    damaged.codepage = 0;
    // The first word claims 200 bytes, but only 6 are there, so the root node runs past the end of
    // its data.
    damaged.data = Bytes{200, 0, 52, 0, 0, 0};
    ResourceList list = {damaged};
    std::string error;
    EXPECT_FALSE(applyVersionFields(&list, {{"company", "x"}}, &error));
    EXPECT_EQ(error, "the template's version resource is damaged");
    EXPECT_TRUE(applyVersionFields(&list, {}, &error)) << "nothing asked, nothing read";
}
