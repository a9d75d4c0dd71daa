// The settings' texts are UTF-8 (as everything on a build machine is: the
// command line and the settings file); resources store them as UTF-16.
#pragma once

#include <string>

#include "tools/pack/bytes.h"

// The UTF-16 form of UTF-8 bytes into *out. False when the bytes are not
// well-formed UTF-8 (see utf8SequenceLength); *badOffset is then the offset of
// the first byte that begins no well-formed sequence.
bool utf8ToUtf16(const std::string &bytes, Utf16 *out, size_t *badOffset);

// "" for well-formed UTF-8; otherwise the refusal naming the setting, for
// example: name is not UTF-8 text (byte 0xe9 at offset 3).
std::string utf8Problem(const std::string &settingName, const std::string &bytes);
