#include <gtest/gtest.h>

#include "tools/pack/version_info.h"

// Finds the UTF-16 text value stored after key in a version resource.
static std::string valueAfterKey(const Bytes &data, const char *key)
{
    Bytes pattern;
    for (const char *p = key; *p; p++) appendU16(pattern, (uint16_t)*p);
    appendU16(pattern, 0);
    auto at = std::search(data.begin(), data.end(), pattern.begin(), pattern.end());
    if (at == data.end()) return "<absent>";
    size_t node = (size_t)(at - data.begin()) - 6;
    size_t p = (size_t)alignUp((size_t)(at - data.begin()) + pattern.size(), 4);
    std::string out;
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
    EXPECT_EQ(valueAfterKey(v, "FileVersion"), "2.5.1.9");
    // VS_FIXEDFILEINFO right after the key "VS_VERSION_INFO" and its padding.
    size_t fixed = (size_t)alignUp(6 + 2 * 16, 4);
    EXPECT_EQ(readU32(v, fixed), 0xFEEF04BDu);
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
    ASSERT_TRUE(applyVersionFields(&list, {{"product-name", "B"}}, &error)) << error;
    EXPECT_EQ(valueAfterKey(list[0].data, "ProductName"), "B");
    EXPECT_EQ(valueAfterKey(list[0].data, "CompanyName"), "C");
    EXPECT_LT(list[0].data.size(), first.size());
    ASSERT_TRUE(applyVersionFields(&list, {{"product-name", "A much longer product name"}}, &error));
    EXPECT_EQ(list[0].data, first) << "parse and write give the same bytes back";
}

TEST(VersionInfo, BadVersionsAndDamagedResources)
{
    for (const char *bad : {"", "1.", ".1", "1.2.3.4.5", "65536", "1.x", "-1", "1 .2"}) {
        ResourceList list;
        std::string error;
        EXPECT_FALSE(applyVersionFields(&list, {{"product-version", bad}}, &error)) << bad;
        EXPECT_EQ(error.find("product-version must be up to four numbers"), 0u) << error;
    }
    Resource damaged;
    damaged.type = resourceId(RES_VERSION);
    damaged.name = resourceId(1);
    damaged.language = 0x409;
    damaged.codepage = 0;
    damaged.data = Bytes{200, 0, 52, 0, 0, 0};
    ResourceList list = {damaged};
    std::string error;
    EXPECT_FALSE(applyVersionFields(&list, {{"company", "x"}}, &error));
    EXPECT_EQ(error, "the template's version resource is damaged");
    EXPECT_TRUE(applyVersionFields(&list, {}, &error)) << "nothing asked, nothing read";
}
