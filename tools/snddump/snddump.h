// snddump: decodes a sound file the way the library loads it (through the
// file table, so from archives too), describes it, and writes it as 16-bit
// PCM WAVE for a listen.
#pragma once

#include <ostream>
#include <string>

namespace vorn::snddump {

// input is read through the file table (UTF-8, turned into CP932); output
// is an on-disk path. 0 on success, 1 when the input cannot be read or
// decoded, 2 when the output cannot be written.
int DumpSound(const std::string& input, const std::string& output, std::ostream& report);

}  // namespace vorn::snddump
