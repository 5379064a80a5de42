// What the text box, the font set and the icons ask of the media library.
// The library's own entries answer by default; tests install a recording
// double with fixed glyph widths.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorn {

class PresentationMedia {
public:
    virtual ~PresentationMedia() = default;

    // Fonts. A created font has no edge size of its own (-1) and no italic;
    // -1 when it cannot be created.
    virtual int CreateFontToHandle(const std::string& face, int size, int thickness, int fontType,
                                   int charSet) = 0;
    virtual void InitFontToHandle() = 0;
    virtual void ChangeFont(const std::string& face, int charSet) = 0;
    virtual void ChangeFontType(int fontType) = 0;
    virtual void SetFontThickness(int thickness) = 0;
    // The installed face names (CP932).
    virtual std::vector<std::string> EnumFontNames() = 0;

    // Text; the edge colour is 0 and writing horizontal.
    virtual void DrawStringToHandle(int x, int y, const std::string& text, uint32_t colour, int font) = 0;
    virtual void DrawExtendStringToHandle(int x, int y, double scaleX, double scaleY, const std::string& text,
                                          uint32_t colour, int font) = 0;
    virtual int GetDrawStringWidthToHandle(const std::string& text, int font) = 0;
    virtual uint32_t GetColorCode(int red, int green, int blue) = 0;

    // Graphs, drawn with transparency.
    virtual void DrawExtendGraph(int x1, int y1, int x2, int y2, int graph) = 0;
    // One image under the data folder as one graph, with no message box; -1
    // when it does not load.
    virtual int LoadIconGraph(const std::string& fileName) = 0;
    virtual void DeleteGraph(int graph) = 0;
    virtual bool GetGraphSize(int graph, int& width, int& height) = 0;

    // The lines of a text file read through the library's file functions
    // (archives included), each at most 511 bytes; nullopt when it does not
    // open.
    virtual std::optional<std::vector<std::string>> ReadFileLines(const std::string& path) = 0;
};

// The media in use: the library's unless one was installed.
PresentationMedia& CurrentPresentationMedia();
// Installs media (null: the library's again) and returns the one replaced.
std::unique_ptr<PresentationMedia> SetPresentationMedia(std::unique_ptr<PresentationMedia> media);
std::unique_ptr<PresentationMedia> MakeLibraryPresentationMedia();

}  // namespace vorn
