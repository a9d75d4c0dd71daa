/*
 * Turns a PE resource directory tree into a flat list, edits that list, and lays it out again as a
 * section. Reading recurses through the tree with a shared TreeReader and one Resource that is
 * filled in on the way down and copied into the list at each leaf. Building sorts pointers to the
 * input, groups neighbours into tables, fixes all offsets first and only then writes bytes.
 * Offsets within the tree count from the directory's start, while data addresses are relative to
 * the image, so a section fits only the RVA it was built for.
 */
#include "tools/pack/resource_set.h"

#include <algorithm>

// The directory format's high bit: an entry names a text / points at a table.
static const uint32_t highBit = 0x80000000u;
// More leaves than any real program holds: guards against a looping tree.
static const size_t mostResources = 100000;

ResourceKey resourceId(uint16_t id)
{
    ResourceKey key;
    key.isText = false;
    key.id = id;
    return key;
}

// Order of entries in a directory table: texts first, compared unit by unit as
// the loader's binary search does, then numbers ascending.
static bool keyLess(const ResourceKey &a, const ResourceKey &b)
{
    if (a.isText != b.isText) return a.isText;
    return a.isText ? a.text < b.text : a.id < b.id;
}

// The id of a text key is ignored: readKey leaves the low bits of the name's offset there, so
// equal texts stored at different places still match.
static bool keyEqual(const ResourceKey &a, const ResourceKey &b)
{
    return a.isText == b.isText && (a.isText ? a.text == b.text : a.id == b.id);
}

// Codepage and data take no part, so two resources that compare equal here occupy the same slot.
// buildResourceSection relies on this order to find its groups and duplicates side by side.
static bool resourceLess(const Resource &a, const Resource &b)
{
    if (!keyEqual(a.type, b.type)) return keyLess(a.type, b.type);
    if (!keyEqual(a.name, b.name)) return keyLess(a.name, b.name);
    return a.language < b.language;
}

static bool sameSlot(const Resource &a, const Resource &b)
{
    return keyEqual(a.type, b.type) && keyEqual(a.name, b.name) && a.language == b.language;
}

// ---------------------------------------------------------------- reading

struct TreeReader {
    const PeImage *image;
    size_t base;  // file offset of the resource directory
    uint32_t size;
    uint32_t baseRva;
    ResourceList *list;
    std::string *error;
};

// Returns false so that a caller can report and fail in one return statement.
static bool treeFail(TreeReader *r, const char *why)
{
    *r->error = std::string("the template's resource directory is damaged: ") + why;
    return false;
}

static bool readKey(TreeReader *r, uint32_t field, ResourceKey *key)
{
    key->isText = (field & highBit) != 0;
    key->id = (uint16_t)field;
    key->text.clear();
    // An id has 16 bits; a field such as 0x10003 would otherwise be cut to 3 and pass for another
    // resource.
    if (!key->isText) return field <= 0xFFFF || treeFail(r, "entry id out of range");
    uint32_t at = field & ~highBit;
    if (!inBounds(r->size, at, 2)) return treeFail(r, "name outside the directory");
    uint16_t length = readU16(r->image->file, r->base + at);
    // The length counts UTF-16 units, not bytes: 5 units at offset 0x200 take the bytes 0x202 to
    // 0x20B.
    if (!inBounds(r->size, at + 2ull, 2ull * length)) return treeFail(r, "name outside the directory");
    for (uint16_t i = 0; i < length; i++) key->text.push_back((char16_t)readU16(r->image->file, r->base + at + 2 + 2 * i));
    return true;
}

// Levels 0, 1 and 2 hold types, names and languages. Each level overwrites only its own field of
// path, so what the parents set stays valid while their children are read. On failure the leaves
// read so far remain in the list.
static bool readTable(TreeReader *r, uint32_t at, int level, Resource *path)
{
    const Bytes &b = r->image->file;
    if (!inBounds(r->size, at, 16)) return treeFail(r, "table outside the directory");
    // The header counts text entries and numbered entries separately; they follow it as one array
    // of 8-byte entries.
    uint32_t count = (uint32_t)readU16(b, r->base + at + 12) + readU16(b, r->base + at + 14);
    if (!inBounds(r->size, at + 16ull, 8ull * count)) return treeFail(r, "entries outside the directory");
    for (uint32_t i = 0; i < count; i++) {
        size_t entry = r->base + at + 16 + 8 * i;
        uint32_t nameField = readU32(b, entry);
        uint32_t target = readU32(b, entry + 4);
        ResourceKey key;
        if (!readKey(r, nameField, &key)) return false;
        if (level == 0) path->type = key;
        if (level == 1) path->name = key;
        if (level == 2) {
            if (key.isText) return treeFail(r, "a language given as a text");
            path->language = key.id;
        }
        bool isTable = (target & highBit) != 0;
        // Demanding tables at levels 0 and 1 and data at level 2 also ends the recursion after
        // three levels, even when a table points back at itself.
        if (isTable != (level < 2)) return treeFail(r, "tree deeper or shallower than three levels");
        if (isTable) {
            if (!readTable(r, target & ~highBit, level + 1, path)) return false;
            continue;
        }
        if (!inBounds(r->size, target, 16)) return treeFail(r, "data entry outside the directory");
        uint32_t dataRva = readU32(b, r->base + target);
        uint32_t dataSize = readU32(b, r->base + target + 4);
        path->codepage = readU32(b, r->base + target + 8);
        size_t dataOffset;
        // Unlike the other offsets, this address is relative to the image and may lie outside the
        // directory, so it goes through the section table.
        if (!peRvaToOffset(*r->image, dataRva, dataSize, &dataOffset)) return treeFail(r, "data outside the file");
        // Several entries may share one table, so even three levels can multiply into far more
        // leaves than the directory has entries.
        if (r->list->size() >= mostResources) return treeFail(r, "too many resources");
        path->data.assign(b.begin() + dataOffset, b.begin() + dataOffset + dataSize);
        r->list->push_back(*path);
    }
    return true;
}

bool readResources(const PeImage &image, ResourceList *list, std::string *error)
{
    list->clear();
    uint32_t rva, size;
    peGetDirectory(image, PE_DIR_RESOURCE, &rva, &size);
    if (rva == 0 || size == 0) return true;
    TreeReader r;
    r.image = &image;
    r.size = size;
    r.baseRva = rva;
    r.list = list;
    r.error = error;
    // Once the whole directory is known to lie in one section's data, later offsets need checking
    // only against its size.
    if (!peRvaToOffset(image, rva, size, &r.base)) return treeFail(&r, "directory outside the file");
    Resource path;
    path.language = 0;
    path.codepage = 0;
    return readTable(&r, 0, 0, &path);
}

// ---------------------------------------------------------------- editing

void removeResources(ResourceList *list, uint16_t type, int name)
{
    // Resources with a text as type are kept. Those with a text as name go only when name is
    // negative.
    list->erase(std::remove_if(list->begin(), list->end(),
                               [&](const Resource &r) {
                                   return !r.type.isText && r.type.id == type &&
                                          (name < 0 || (!r.name.isText && r.name.id == name));
                               }),
                list->end());
}

// A replacement keeps its place in the list; an addition may move the list's storage, which
// invalidates pointers from findResource.
void putResource(ResourceList *list, Resource resource)
{
    for (Resource &r : *list) {
        if (sameSlot(r, resource)) {
            r = std::move(resource);
            return;
        }
    }
    list->push_back(std::move(resource));
}

Resource *findResource(ResourceList *list, uint16_t type, uint16_t name)
{
    for (Resource &r : *list) {
        if (!r.type.isText && r.type.id == type && !r.name.isText && r.name.id == name) return &r;
    }
    return nullptr;
}

// ---------------------------------------------------------------- writing

// One directory table to be written: its entries point at tables or leaves.
struct TableEntry {
    ResourceKey key;
    size_t child;  // index of a table (levels 0 and 1) or of a resource (level 2)
};
struct Table {
    std::vector<TableEntry> entries;
    uint32_t offset;
};

// All checks come before the first write to section, so a failure leaves it as it was.
bool buildResourceSection(const ResourceList &input, uint32_t sectionRva, Bytes *section, std::string *error)
{
    std::vector<const Resource *> sorted;
    for (const Resource &r : input) sorted.push_back(&r);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Resource *a, const Resource *b) { return resourceLess(*a, *b); });
    // Sorting has put equal slots next to each other, so comparing neighbours finds every
    // duplicate.
    for (size_t i = 1; i < sorted.size(); i++) {
        if (sameSlot(*sorted[i - 1], *sorted[i])) {
            *error = "two resources with the same type, name and language";
            return false;
        }
    }

    // Tables in the order they are written: the root, the type tables, then
    // the name tables, as the usual breadth-first layout has them.
    std::vector<Table> tables(1);
    std::vector<size_t> typeTables, nameTables;
    for (size_t i = 0; i < sorted.size(); i++) {
        const Resource &r = *sorted[i];
        // Sorted resources 3/1, 3/2 and 14/1 (type/name) create table 0 as root, 1 for type 3, 2
        // and 3 for its names, 4 for type 14 and 5 for its name. The write order becomes 0, 1, 4,
        // 2, 3, 5, at offsets 0, 32, 64, 88, 112 and 136.
        bool newType = i == 0 || !keyEqual(sorted[i - 1]->type, r.type);
        bool newName = newType || !keyEqual(sorted[i - 1]->name, r.name);
        if (newType) {
            typeTables.push_back(tables.size());
            // The entry records the index that the next emplace_back will give the new table, so
            // it has to be added first.
            tables[0].entries.push_back({r.type, tables.size()});
            tables.emplace_back();
        }
        if (newName) {
            nameTables.push_back(tables.size());
            tables[typeTables.back()].entries.push_back({r.name, tables.size()});
            tables.emplace_back();
        }
        tables[nameTables.back()].entries.push_back({resourceId(r.language), i});
    }
    // Reorder so that all type tables precede all name tables.
    std::vector<size_t> order(1, 0);
    order.insert(order.end(), typeTables.begin(), typeTables.end());
    order.insert(order.end(), nameTables.begin(), nameTables.end());

    // Kept in 64 bits so that an oversized total is caught below instead of wrapping; the 32-bit
    // copies are used only after that check.
    uint64_t at = 0;
    for (size_t index : order) {
        tables[index].offset = (uint32_t)at;
        at += 16 + 8 * tables[index].entries.size();
    }
    // Name texts: a length word and UTF-16 units, each text once.
    std::vector<std::pair<Utf16, uint32_t>> texts;
    for (size_t index : order) {
        for (const TableEntry &e : tables[index].entries) {
            if (!e.key.isText) continue;
            bool known = false;
            for (auto &t : texts) known = known || t.first == e.key.text;
            if (known) continue;
            if (e.key.text.size() > 0xFFFF) {
                *error = "a resource name is too long";
                return false;
            }
            texts.push_back({e.key.text, (uint32_t)at});
            at += 2 + 2 * e.key.text.size();
        }
    }
    at = alignUp(at, 4);
    uint64_t dataEntries = at;
    // One 16-byte entry per resource, in sorted order, so a leaf's index i leads to dataEntries +
    // 16 * i.
    at += 16ull * sorted.size();
    std::vector<uint64_t> dataOffsets;
    for (const Resource *r : sorted) {
        at = alignUp(at, 8);
        dataOffsets.push_back(at);
        at += r->data.size();
    }
    // The limit also keeps the high bit of every offset clear, leaving it free to mark texts and
    // tables.
    if ((uint64_t)sectionRva + at > 0x7FFFFFFFu) {
        *error = "the resources would be larger than 2 GB";
        return false;
    }

    Bytes &out = *section;
    out.assign((size_t)at, 0);  // the gaps between parts stay zero
    for (size_t index : order) {
        const Table &t = tables[index];
        size_t p = t.offset;
        uint16_t textCount = 0;
        for (const TableEntry &e : t.entries) textCount += e.key.isText ? 1 : 0;
        writeU16(out, p + 12, textCount);
        writeU16(out, p + 14, (uint16_t)(t.entries.size() - textCount));
        bool leaves = std::find(nameTables.begin(), nameTables.end(), index) != nameTables.end();
        for (size_t i = 0; i < t.entries.size(); i++) {
            const TableEntry &e = t.entries[i];
            size_t entry = p + 16 + 8 * i;
            uint32_t nameField = e.key.id;
            if (e.key.isText) {
                for (auto &text : texts) {
                    if (text.first == e.key.text) nameField = highBit | text.second;
                }
            }
            writeU32(out, entry, nameField);
            writeU32(out, entry + 4,
                     leaves ? (uint32_t)(dataEntries + 16 * e.child) : (highBit | tables[e.child].offset));
        }
    }
    for (auto &text : texts) {
        writeU16(out, text.second, (uint16_t)text.first.size());
        for (size_t i = 0; i < text.first.size(); i++) writeU16(out, text.second + 2 + 2 * i, (uint16_t)text.first[i]);
    }
    for (size_t i = 0; i < sorted.size(); i++) {
        size_t entry = (size_t)dataEntries + 16 * i;
        // Here alone the section's address is added, since the loader expects an RVA for the data
        // rather than an offset in the directory.
        writeU32(out, entry, sectionRva + (uint32_t)dataOffsets[i]);
        writeU32(out, entry + 4, (uint32_t)sorted[i]->data.size());
        writeU32(out, entry + 8, sorted[i]->codepage);
        if (!sorted[i]->data.empty())
            std::copy(sorted[i]->data.begin(), sorted[i]->data.end(), out.begin() + (ptrdiff_t)dataOffsets[i]);
    }
    return true;
}
