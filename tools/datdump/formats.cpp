#include <iterator>

#include "tools/datdump/dump.h"
#include "tools/datdump/printers.h"

namespace vorn::datdump {

namespace {
const DumpFormat kFormats[] = {
    {"game", "Game.dat", kGameDatLayout, PrintGameDat},
};
}  // namespace

std::span<const DumpFormat> DumpFormats() { return kFormats; }

}  // namespace vorn::datdump
