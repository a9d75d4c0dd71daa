/*
 * Reads the version resource into a tree of nodes, edits the tree and writes it out whole, so that
 * lengths and padding are computed afresh instead of patched. applyVersionFields drives this: the
 * root comes from parseNode or freshVersionInfo, each field goes into the string tables and a
 * version also into the fixed part, then writeNode makes the bytes. The result is put into the
 * list only after every check has passed, so a refused field leaves the old resource in place.
 */
#include "tools/pack/version_info.h"

#include <stdlib.h>

#include "common/decimal.h"
#include "tools/pack/utf8.h"

namespace {

// Holds one node without its total length, which writeNode computes. The value is kept as raw
// bytes, so nodes that are not edited keep their content.
struct VersionNode {
    Utf16 key;
    uint16_t type;         // 1: the value is text, 0: binary
    uint16_t valueLength;  // as stored: characters for text, bytes for binary
    Bytes value;
    std::vector<VersionNode> children;
};

const uint32_t fixedInfoSignature = 0xFEEF04BD;
// The root is depth 0. A string entry lies at depth 3 (root, StringFileInfo, table, entry), so the
// limit leaves room while bounding the recursion on damaged data.
const int deepestNode = 6;

Utf16 ascii(const char *text)
{
    Utf16 out;
    while (*text) out.push_back((char16_t)(unsigned char)*text++);
    return out;
}

// Reads the node at offset at of data (offsets count from the resource start,
// to which the four-byte alignment refers).
bool parseNode(const Bytes &data, size_t at, size_t end, int depth, VersionNode *node, size_t *length)
{
    if (depth > deepestNode || !inBounds(end, at, 6)) return false;
    uint16_t total = readU16(data, at);
    // The six header bytes are the least a node can have. Requiring them also makes the loop over
    // children advance each time, so a zero length cannot keep it running forever.
    if (total < 6 || !inBounds(end, at, total)) return false;
    size_t nodeEnd = at + total;
    node->valueLength = readU16(data, at + 2);
    node->type = readU16(data, at + 4);
    size_t p = at + 6;
    node->key.clear();
    for (;; p += 2) {
        if (p + 2 > nodeEnd) return false;
        uint16_t c = readU16(data, p);
        if (c == 0) break;
        node->key.push_back((char16_t)c);
    }
    // Skips the key's NUL and the padding. In the root, the 15 characters of VS_VERSION_INFO end
    // at 36, the NUL at 38, and the value starts at 40.
    p = (size_t)alignUp(p + 2, 4);
    size_t valueBytes = node->type == 1 ? 2u * node->valueLength : node->valueLength;
    // The padding may reach past the end of a node that has no value, and a stored value length
    // may be larger than the node. Both are cut to the node's end, so the subtraction cannot wrap
    // and the copy stays inside the data.
    if (p > nodeEnd) p = nodeEnd;
    if (valueBytes > nodeEnd - p) valueBytes = nodeEnd - p;
    node->value.assign(data.begin() + p, data.begin() + p + valueBytes);
    node->children.clear();
    for (size_t c = (size_t)alignUp(p + valueBytes, 4); c < nodeEnd;) {
        VersionNode child;
        size_t childLength;
        // A child is bounded by its parent's end, not by the end of the data; one damaged child
        // fails the whole tree.
        if (!parseNode(data, c, nodeEnd, depth + 1, &child, &childLength)) return false;
        node->children.push_back(child);
        c = (size_t)alignUp(c + childLength, 4);
    }
    *length = total;
    return true;
}

// Appends the node and its children to out. Padding is measured from the start of out, so the root
// must be written into an empty buffer for the alignment to count from the resource start.
void writeNode(const VersionNode &node, Bytes *out)
{
    size_t start = out->size();
    // A placeholder for the total length, filled in at the end when the children's sizes are
    // known.
    appendU16(*out, 0);
    appendU16(*out, node.valueLength);
    appendU16(*out, node.type);
    appendUtf16(*out, node.key);
    appendU16(*out, 0);
    padTo(*out, 4);
    out->insert(out->end(), node.value.begin(), node.value.end());
    for (const VersionNode &child : node.children) {
        // Padded before the child notes its own start, so the gap counts in the parent's length
        // but not in that of the child before it.
        padTo(*out, 4);
        writeNode(child, out);
    }
    writeU16(*out, start, (uint16_t)(out->size() - start));
}

// The key must match exactly, letter case included. The pointer is into parent's children and is
// lost when that vector grows.
VersionNode *childNamed(VersionNode *parent, const char *key)
{
    for (VersionNode &child : parent->children) {
        if (child.key == ascii(key)) return &child;
    }
    return nullptr;
}

VersionNode makeNode(const char *key, uint16_t type)
{
    VersionNode node;
    node.key = ascii(key);
    node.type = type;
    node.valueLength = 0;
    return node;
}

void setText(VersionNode *node, const std::string &bytes)
{
    Utf16 text;
    size_t ignored = 0;
    utf8ToUtf16(bytes, &text, &ignored);  // checked before it is set
    // The stored length counts the terminating NUL: "2.1.0" gives 6 characters and 12 bytes. A
    // text too long for the 16-bit field also makes the resource exceed the size that
    // applyVersionFields accepts.
    text.push_back(0);
    node->type = 1;
    node->valueLength = (uint16_t)text.size();
    node->value.clear();
    appendUtf16(node->value, text);
}

// A new version resource: the fixed part and an empty U.S. English,
// Windows-1252 string table, as the template's own has them.
VersionNode freshVersionInfo()
{
    VersionNode root = makeNode("VS_VERSION_INFO", 0);
    // The fixed part is 13 fields of four bytes; those not set below stay zero, among them the
    // numeric versions at 8 and 16.
    root.value.assign(52, 0);
    writeU32(root.value, 0, fixedInfoSignature);
    writeU32(root.value, 4, 0x00010000);   // structure version 1.0
    writeU32(root.value, 24, 0x3F);        // VS_FFI_FILEFLAGSMASK
    writeU32(root.value, 32, 0x00040004);  // VOS_NT_WINDOWS32
    writeU32(root.value, 36, 1);           // VFT_APP
    root.valueLength = 52;
    VersionNode strings = makeNode("StringFileInfo", 1);
    strings.children.push_back(makeNode("040904E4", 1));
    root.children.push_back(strings);
    VersionNode vars = makeNode("VarFileInfo", 1);
    VersionNode translation = makeNode("Translation", 0);
    // Language and code page must agree with the string table's key above: 040904E4 is 0x0409
    // followed by 0x04E4, which is 1252.
    appendU16(translation.value, 0x0409);
    appendU16(translation.value, 1252);
    translation.valueLength = 4;
    vars.children.push_back(translation);
    root.children.push_back(vars);
    return root;
}

// The leading numbers of a version text as the four 16-bit parts of the
// numeric version: up to four numbers separated by dots at the start of the
// text ("2.1.0" gives 2.1.0.0, "1.2-SNAPSHOT" 1.2.0.0, "3.0.1.7.9" 3.0.1.7).
// False when the text does not start with a digit or a number exceeds 65535.
bool leadingVersionNumbers(const std::string &text, uint16_t parts[4])
{
    parts[0] = parts[1] = parts[2] = parts[3] = 0;
    size_t p = 0;
    for (int count = 0; count < 4; count++) {
        size_t end = p;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') end++;
        // Reached without digits only on the first pass, because a later pass starts at a digit
        // already seen after the dot.
        if (end == p) return count > 0;
        int64_t value = 0;
        std::string digits = text.substr(p, end - p);
        // The limit is what fits one 16-bit part, so "70000.1" is refused rather than cut short.
        if (!isWholeDecimal(digits.c_str(), 0, 0, 65535, &value)) return false;
        parts[count] = (uint16_t)value;
        // A dot continues the version only when a digit follows it.
        if (end + 1 >= text.size() || text[end] != '.' || text[end + 1] < '0' || text[end + 1] > '9') return true;
        p = end + 1;
    }
    return true;
}

// The version resource's fields by the packer's names.
const struct {
    const char *field;
    const char *key;
} versionKeys[] = {
    {"product-name", "ProductName"},         {"company", "CompanyName"},
    {"file-description", "FileDescription"}, {"copyright", "LegalCopyright"},
    {"original-filename", "OriginalFilename"}, {"internal-name", "InternalName"},
    {"product-version", "ProductVersion"},   {"file-version", "FileVersion"},
};

// Gives the resource's key for a packer's field name, or null for an unknown one; isVersionField
// and applyVersionFields both decide by it.
const char *versionKeyOf(const std::string &field)
{
    for (const auto &entry : versionKeys) {
        if (field == entry.field) return entry.key;
    }
    return nullptr;
}

}  // namespace

std::string versionFieldProblem(const std::string &field, const std::string &text)
{
    // Encoding comes first, so the version message below quotes only valid UTF-8.
    std::string notUtf8 = utf8Problem(field, text);
    if (!notUtf8.empty()) return notUtf8;
    uint16_t parts[4];
    if ((field == "product-version" || field == "file-version") && !leadingVersionNumbers(text, parts))
        return field + " must start with up to four numbers from 0 to 65535 separated by dots (such as 2.1.0 or "
                       "1.2-SNAPSHOT), got \"" + text + "\"";
    return std::string();
}

namespace {

// Writes the numeric version of a version text at offset (8: the file
// version, 16: the product version) of the fixed part.
bool setNumericVersion(VersionNode *root, size_t offset, const std::string &field, const std::string &text,
                       std::string *error)
{
    uint16_t parts[4];
    if (!leadingVersionNumbers(text, parts)) {
        *error = versionFieldProblem(field, text);
        return false;
    }
    // Two parts share a 32-bit value, the earlier one in the high half: 2.1.0 stores 0x00020001
    // and then 0x00000000.
    writeU32(root->value, offset, ((uint32_t)parts[0] << 16) | parts[1]);
    writeU32(root->value, offset + 4, ((uint32_t)parts[2] << 16) | parts[3]);
    return true;
}

// Sets the text in each language's table, so no table keeps an older value for the key. A missing
// StringFileInfo, table or entry is made on the way.
void setStringInTables(VersionNode *root, const char *key, const std::string &text)
{
    VersionNode *strings = childNamed(root, "StringFileInfo");
    if (!strings) {
        root->children.insert(root->children.begin(), makeNode("StringFileInfo", 1));
        // Taken again after the insertion, which may have moved the nodes.
        strings = &root->children.front();
    }
    if (strings->children.empty()) strings->children.push_back(makeNode("040904E4", 1));
    for (VersionNode &table : strings->children) {
        VersionNode *entry = childNamed(&table, key);
        if (!entry) {
            table.children.push_back(makeNode(key, 1));
            entry = &table.children.back();
        }
        setText(entry, text);
    }
}

}  // namespace

bool isVersionField(const std::string &field) { return versionKeyOf(field) != nullptr; }

std::vector<std::pair<std::string, std::string>> versionFieldsWithDefaults(
    const std::string &applicationName, const std::string &outputFileName,
    const std::vector<std::pair<std::string, std::string>> &given)
{
    std::vector<std::pair<std::string, std::string>> fields;
    // An empty name adds no default, so the template's own text for that field stays.
    if (!applicationName.empty()) fields.push_back({"file-description", applicationName});
    if (!outputFileName.empty()) {
        fields.push_back({"original-filename", outputFileName});
        fields.push_back({"internal-name", outputFileName});
    }
    fields.insert(fields.end(), given.begin(), given.end());
    return fields;
}

bool applyVersionFields(ResourceList *list, const std::vector<std::pair<std::string, std::string>> &fields,
                        std::string *error)
{
    // With nothing to set, the template's resource is left alone and not even parsed.
    if (fields.empty()) return true;
    Resource *existing = findResource(list, RES_VERSION, 1);
    VersionNode root;
    size_t length;
    if (!existing) {
        root = freshVersionInfo();
    } else if (!parseNode(existing->data, 0, existing->data.size(), 0, &root, &length) || root.value.size() < 52 ||
               readU32(root.value, 0) != fixedInfoSignature) {
        *error = "the template's version resource is damaged";
        return false;
    }
    // product-version stands for the file version too unless that is given.
    bool fileVersionGiven = false;
    // Found out before the main loop, because a file-version may stand before or after the
    // product-version; in either order the product-version must not overwrite it.
    for (const auto &field : fields) fileVersionGiven |= field.first == "file-version";
    for (const auto &field : fields) {
        const char *key = versionKeyOf(field.first);
        if (!key) {
            *error = "unknown version field \"" + field.first + "\"";
            return false;
        }
        // The defaults too (the output's file name may be any bytes), unless a
        // later field of the same name replaces them.
        bool replaced = false;
        for (const auto *later = &field + 1; later != fields.data() + fields.size(); later++)
            replaced |= later->first == field.first;
        // A replaced text that is not UTF-8 may be converted only in part below; that does no
        // harm, as the later field of the same name overwrites it.
        if (!replaced) {
            *error = utf8Problem(field.first, field.second);
            if (!error->empty()) return false;
        }
        // Offsets in the fixed part: 16 is the numeric product version, 8 the numeric file
        // version. One product-version may fill both.
        bool productVersion = field.first == "product-version";
        if (productVersion && !setNumericVersion(&root, 16, field.first, field.second, error)) return false;
        bool fileVersion = field.first == "file-version" || (productVersion && !fileVersionGiven);
        if (fileVersion && !setNumericVersion(&root, 8, field.first, field.second, error)) return false;
        setStringInTables(&root, key, field.second);
        if (productVersion && !fileVersionGiven) setStringInTables(&root, "FileVersion", field.second);
    }
    Bytes data;
    writeNode(root, &data);
    // A node's length is a 16-bit number, so a larger tree would have been written with lengths
    // cut short. The root's size bounds those of its children, and this one check covers them too.
    if (data.size() > 0xFFFF) {
        *error = "the version texts are too long for a version resource";
        return false;
    }
    Resource r;
    r.type = resourceId(RES_VERSION);
    r.name = resourceId(1);
    // An edited resource keeps its language and code page; a new one gets the packer's default
    // language.
    r.language = existing ? existing->language : packLanguage;
    r.codepage = existing ? existing->codepage : 0;
    r.data = data;
    putResource(list, r);
    return true;
}
