#include "game/core/processing_location.h"

#include <utility>

#include "game/core/report_output.h"

namespace vorn {

std::string GetProcessingLocationText() {
    const ProcessingLocationSource& source = InstalledSink<ProcessingLocationSource>();
    return source ? source() : std::string();
}

ProcessingLocationSource SetProcessingLocationSource(ProcessingLocationSource source) {
    return std::exchange(InstalledSink<ProcessingLocationSource>(), std::move(source));
}

}  // namespace vorn
