// libFuzzer target for the packer's settings file reader: any bytes are the
// text of a --config file, applied over the example settings as the packer
// does. AddressSanitizer and UndefinedBehaviorSanitizer catch faults; the
// trap catches a refusal without a message.
#include "tools/pack/pack_options.h"
#include "tools/pack/settings.h"

#include <stdint.h>

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    PackJob job;
    job.console = false;
    job.helpWanted = false;
    job.strings = exampleSettings("https://example.invalid");
    std::string error;
    // The folder does not exist, so that a runtime32/runtime64 line names no
    // file that could be read.
    bool ok = applyConfigText(std::string((const char *)data, size), "/nonexistent-quill-fuzz/app.conf", &job, &error);
    if (!ok && error.empty()) __builtin_trap();
    return 0;
}
