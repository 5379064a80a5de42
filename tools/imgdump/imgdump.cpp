#include "tools/imgdump/imgdump.h"

#include <cerrno>
#include <cstdio>

#include "media/base/load_report.h"
#include "media/file/file.h"
#include "media/file/stream.h"
#include "media/image/base_image.h"
#include "media/image/image_io.h"
#include "platform/fs/fs.h"
#include "tools/cli/cli.h"
#include "tools/cli/game_archives.h"

namespace vorn::imgdump {
namespace {

const char* const kLoaderNames[kImageLoaderCount] = {"BMP", "JPEG", "PNG", "BGRA", "TGA", "DDS"};

// The name of the loader that takes the file, by trying them in table order.
const char* FileKind(const std::string& path) {
    for (int i = 0; i < kImageLoaderCount; ++i) {
        ImageStream source{*GetFileStreamOps(), FileReadOpenBody(path.c_str(), 0, 0, 0)};
        if (source.stream == 0) return "?";
        BaseImage image{};
        const int result = GetImageLoader(i)(source, &image);
        source.ops.close(source.stream);
        ReleaseBaseImageBody(&image);
        if (result == 0) return kLoaderNames[i];
    }
    return "?";
}

std::string Describe(const BaseImage& image) {
    const ColorFormat& f = image.Format;
    char text[200];
    if (f.PixelBytes == 1) {
        std::snprintf(text, sizeof text, "8-bit palette, %d x %d, pitch %d", image.Width,
                      image.Height, image.Pitch);
    } else {
        std::snprintf(text, sizeof text,
                      "%d-bit, masks R %08X G %08X B %08X A %08X, %d x %d, pitch %d",
                      f.ColorBitDepth, f.RedMask, f.GreenMask, f.BlueMask, f.AlphaMask,
                      image.Width, image.Height, image.Pitch);
    }
    return text;
}

}  // namespace

int DumpImage(const std::string& input, const std::string& output, std::ostream& report, std::ostream& errors,
              const std::optional<std::string>& key) {
    const std::string path = fs::DiskToCp932(input);
    const cli::GameArchives archives(input, key);
    BaseImage image{}, alpha{};
    TakeLoadRefusal();
    const int loaded = LoadGraphImageWithAlphaFile(path.c_str(), nullptr, 0, 0, nullptr, 0, 0,
                                                   &image, &alpha);
    if (loaded < 0) {
        // The reason the loaders leave, which the player prints for the same
        // file; else why it could not be read.
        const std::string why = TakeLoadRefusal(), unread = why.empty() ? archives.WhyUnread() : "";
        errors << "imgdump: "
               << (!why.empty() ? cli::Shown(input) + ": " + why
                                : !unread.empty() ? unread : cli::Shown(input) + ": cannot be read")
               << "\n";
        return 1;
    }
    report << cli::Shown(input) << ": " << FileKind(path) << ", " << Describe(image) << "\n";
    const std::string alphaPath = MakeAlphaFileName(path.c_str());
    if (loaded == 0)
        report << fs::ShownPath(alphaPath) << ": alpha image (red channel), " << FileKind(alphaPath)
               << ", " << Describe(alpha) << "\n";
    else
        report << "no alpha image\n";
    int result = 0;
    errno = 0;
    if (!output.empty() && SavePngImageWithAlpha(fs::DiskToCp932(output).c_str(), &image,
                                                 loaded == 0 ? &alpha : nullptr, -1) != 0) {
        errors << "imgdump: " << cli::CannotWrite(output) << "\n";
        result = 1;
    }
    ReleaseBaseImageBody(&image);
    ReleaseBaseImageBody(&alpha);
    return result;
}

}  // namespace vorn::imgdump
