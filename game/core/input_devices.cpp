/*
 * Keeps the devices and the settings source that the input poll reads through, and lets either be
 * replaced while running. Both setters hand back what they displaced, so a caller can restore it
 * afterwards.
 */
#include "game/core/input_devices.h"

#include <utility>

#include "game/core/report_output.h"

namespace vorn {
namespace {

std::unique_ptr<InputDevices>& Installed() {
    static auto* devices = new std::unique_ptr<InputDevices>;  // lives to the end of the exit
    return *devices;
}

}  // namespace

InputDevices& CurrentInputDevices() {
    std::unique_ptr<InputDevices>& devices = Installed();
    // Made on first use, and again after null was installed; a reference from an earlier call
    // lasts only as long as that object.
    if (!devices) devices = MakeMediaInputDevices();
    return *devices;
}

std::unique_ptr<InputDevices> SetInputDevices(std::unique_ptr<InputDevices> devices) {
    return std::exchange(Installed(), std::move(devices));
}

MainStateSettingsSource SetMainStateSettingsSource(MainStateSettingsSource source) {
    return std::exchange(InstalledSink<MainStateSettingsSource>(), std::move(source));
}

bool MainStateSettingsSourceInstalled() {
    return static_cast<bool>(InstalledSink<MainStateSettingsSource>());
}

MainStateSettings CurrentMainStateSettings() {
    const MainStateSettingsSource& source = InstalledSink<MainStateSettingsSource>();
    return source ? source() : MainStateSettings{};
}

}  // namespace vorn
