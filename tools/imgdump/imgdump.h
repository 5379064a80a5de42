// imgdump: loads an image file the way the library does (loader table and
// the "_a" alpha image beside it), describes it, and writes it as PNG.
#pragma once

#include <ostream>
#include <string>

namespace vorn::imgdump {

// input and output are on-disk (UTF-8) paths; an empty output writes
// nothing. Prints one line for the image and one for its alpha image on
// report, and on errors why the work failed: 0 on success, 1 when the image
// cannot be loaded or the PNG cannot be written.
int DumpImage(const std::string& input, const std::string& output, std::ostream& report, std::ostream& errors);

}  // namespace vorn::imgdump
