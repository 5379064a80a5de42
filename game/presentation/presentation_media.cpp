/*
 * Answers the media calls of the text and icon code with the media library, through an object that
 * can be swapped. The simple calls only convert arguments and fill in fixed options; the font
 * list, icon loading and line reading take several library steps each. One program-wide slot owns
 * the object in use. It is filled on first demand, and a replacement hands the former object back
 * to the caller.
 */
#include "game/presentation/presentation_media.h"

#include <array>
#include <cstring>

#include "game/core/run_values.h"
#include "media/media.h"

namespace vorn {
namespace {

constexpr int kLineBuffer = 512;
constexpr int kFontNameBytes = 64;

class LibraryPresentationMedia final : public PresentationMedia {
public:
    int CreateFontToHandle(const std::string& face, int size, int thickness, int fontType, int charSet) override {
        return vorn::CreateFontToHandle(face.c_str(), size, thickness, fontType, charSet, -1, 0, -1, -1);
    }
    void InitFontToHandle() override { vorn::InitFontToHandle(); }
    void ChangeFont(const std::string& face, int charSet) override { vorn::ChangeFont(face.c_str(), charSet); }
    void ChangeFontType(int fontType) override { vorn::ChangeFontType(fontType); }
    void SetFontThickness(int thickness) override { vorn::SetFontThickness(thickness); }
    std::vector<std::string> EnumFontNames() override {
        // Called without a buffer first, to learn how many names the real one must hold.
        const int count = EnumFontName(nullptr, 0, 1);
        if (count <= 0) return {};
        std::vector<char> buffer(size_t(count) * kFontNameBytes, 0);
        const int written = EnumFontName(buffer.data(), count, 1);
        std::vector<std::string> names;
        // Bounded by both counts, so the loop stays inside the buffer even if the second call
        // reports more names than the first.
        for (int i = 0; i < written && i < count; ++i) {
            const char* slot = &buffer[size_t(i) * kFontNameBytes];
            // A name that fills all 64 bytes has no terminator, so the length is capped at the
            // slot.
            names.emplace_back(slot, strnlen(slot, kFontNameBytes));
        }
        return names;
    }
    void DrawStringToHandle(int x, int y, const std::string& text, uint32_t colour, int font) override {
        vorn::DrawStringToHandle(x, y, text.c_str(), int(colour), font, 0, 0);
    }
    void DrawExtendStringToHandle(int x, int y, double scaleX, double scaleY, const std::string& text,
                                  uint32_t colour, int font) override {
        vorn::DrawExtendStringToHandle(x, y, scaleX, scaleY, text.c_str(), int(colour), font, 0, 0);
    }
    int GetDrawStringWidthToHandle(const std::string& text, int font) override {
        return vorn::GetDrawStringWidthToHandle(text.c_str(), int(text.size()), font, 0);
    }
    uint32_t GetColorCode(int red, int green, int blue) override { return vorn::GetColorCode(red, green, blue); }
    void DrawExtendGraph(int x1, int y1, int x2, int y2, int graph) override {
        vorn::DrawExtendGraph(x1, y1, x2, y2, graph, 1);
    }
    int LoadIconGraph(const std::string& fileName) override {
        // The whole file through the file functions, so an archive serves too.
        const std::string path = DataFolderPath + fileName;
        const int size = FileReadSize(path.c_str());
        if (size <= 0) return -1;
        const StreamHandle stream = FileReadOpen(path.c_str(), 0);
        if (!stream) return -1;
        std::vector<uint8_t> bytes(static_cast<size_t>(size));
        const int read = FileRead(bytes.data(), size, stream);
        // Closed before the result is tested, so a failed read leaves no open stream.
        FileReadClose(stream);
        if (read <= 0) return -1;
        return CreateGraphFromMem(bytes.data(), bytes.size(), nullptr, 0, 1, 0);
    }
    void DeleteGraph(int graph) override { vorn::DeleteGraph(graph, 0); }
    bool GetGraphSize(int graph, int& width, int& height) override {
        return vorn::GetGraphSize(graph, &width, &height) == 0;
    }
    std::optional<std::vector<std::string>> ReadFileLines(const std::string& path) override {
        const StreamHandle stream = FileReadOpen(path.c_str(), 0);
        if (!stream) return std::nullopt;
        std::vector<std::string> lines;
        std::array<char, kLineBuffer> buffer{};
        for (;;) {
            const int length = FileReadLine(buffer.data(), kLineBuffer, stream);
            // Only a negative length ends the loop; 0 is an empty line and is kept.
            if (length < 0) break;
            // The buffer holds 511 bytes and a terminator, so a reported length of 600 is cut to
            // 511.
            lines.emplace_back(buffer.data(), size_t(std::min(length, kLineBuffer - 1)));
        }
        FileReadClose(stream);
        return lines;
    }
};

std::unique_ptr<PresentationMedia>& Installed() {
    static std::unique_ptr<PresentationMedia> media;
    return media;
}

}  // namespace

std::unique_ptr<PresentationMedia> MakeLibraryPresentationMedia() {
    return std::make_unique<LibraryPresentationMedia>();
}

// The reference ends when the object is replaced and destroyed, so fetch it anew rather than keep
// it.
PresentationMedia& CurrentPresentationMedia() {
    std::unique_ptr<PresentationMedia>& media = Installed();
    if (!media) media = MakeLibraryPresentationMedia();
    return *media;
}

std::unique_ptr<PresentationMedia> SetPresentationMedia(std::unique_ptr<PresentationMedia> media) {
    // Taken out before the slot is overwritten, which would destroy it. The result is null when no
    // media was in use yet, and a null argument leaves the slot empty for the next
    // CurrentPresentationMedia call to refill.
    std::unique_ptr<PresentationMedia> previous = std::move(Installed());
    Installed() = std::move(media);
    return previous;
}

}  // namespace vorn
