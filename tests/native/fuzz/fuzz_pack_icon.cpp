// libFuzzer target for the packer's icon reader: any bytes are an .ico file
// put into a resource list, which is then built into a resource section as a
// pack does. AddressSanitizer and UndefinedBehaviorSanitizer catch faults;
// the trap catches a refusal without a message.
#include "tools/pack/icon_file.h"
#include "tools/pack/resource_set.h"

#include <stdint.h>

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Bytes ico(data, data + size);
    ResourceList resources;
    std::string error;
    if (!putIconFile(&resources, ico, "icon.ico", &error)) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    Bytes section;
    buildResourceSection(resources, 0x10000, &section, &error);
    return 0;
}
