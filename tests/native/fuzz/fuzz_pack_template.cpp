// libFuzzer target for the packer's template reader: any bytes are read as
// the launcher template, as the packer reads it (the PE headers, the import
// check, the resource tree), and when all of that passes the resources are
// written back into a new section and the image checksummed, as a pack does.
// AddressSanitizer and UndefinedBehaviorSanitizer catch faults; the trap
// catches a refusal without a message.
#include "tools/pack/pe_image.h"
#include "tools/pack/resource_set.h"
#include "tools/pack/template_imports.h"

#include <stdint.h>

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Bytes file(data, data + size);
    PeImage image;
    std::string error;
    if (!peParse(file, "template", &image, &error)) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    std::vector<std::string> libraries;
    if (!peImportedLibraries(image, &libraries, &error) && error.empty()) __builtin_trap();
    error.clear();
    checkTemplateImports(image, &error);
    ResourceList resources;
    error.clear();
    if (!readResources(image, &resources, &error)) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    if (!peRemovePackedParts(&image, &error)) return 0;
    Bytes section;
    if (!buildResourceSection(resources, peNextSectionRva(image), &section, &error)) return 0;
    if (!peAppendResourceSection(&image, section, &error)) return 0;
    peUpdateChecksum(&image);
    return 0;
}
