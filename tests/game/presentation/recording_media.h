// A recording double of the media entries the text box, the font set and
// the icons use: fonts whose glyphs are half their pixel size wide per byte,
// drawing calls written down in order, icons and list files from tables.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/presentation/presentation_media.h"

namespace vorn::test {

class RecordingMedia : public PresentationMedia {
public:
    struct Font {
        std::string face;
        int size, thickness, type, charSet;
    };
    struct Draw {
        enum Kind { String, ExtendString, Graph } kind;
        int x, y, x2, y2;  // x2, y2 for graphs
        std::string text;
        uint32_t colour;
        int handle;  // font or graph
        double scaleX, scaleY;
    };
    static constexpr int kFirstFont = 100;

    std::vector<Font> fonts;  // by handle - kFirstFont
    std::vector<Draw> draws;
    std::vector<std::string> calls;  // font set-up calls in order
    std::vector<std::string> failingFaces;
    std::vector<std::string> installedFaces;
    // Icons by file name: width and height; loaded graphs get 500, 501, ...
    std::map<std::string, std::pair<int, int>> images;
    std::map<int, std::pair<int, int>> graphs;
    std::vector<int> deletedGraphs;
    std::map<std::string, std::vector<std::string>> files;

    int CreateFontToHandle(const std::string& face, int size, int thickness, int fontType, int charSet) override;
    void InitFontToHandle() override { calls.push_back("InitFontToHandle"); }
    void ChangeFont(const std::string& face, int charSet) override;
    void ChangeFontType(int fontType) override { calls.push_back("ChangeFontType " + std::to_string(fontType)); }
    void SetFontThickness(int t) override { calls.push_back("SetFontThickness " + std::to_string(t)); }
    std::vector<std::string> EnumFontNames() override { return installedFaces; }
    void DrawStringToHandle(int x, int y, const std::string& text, uint32_t colour, int font) override {
        draws.push_back({Draw::String, x, y, 0, 0, text, colour, font, 1.0, 1.0});
    }
    void DrawExtendStringToHandle(int x, int y, double sx, double sy, const std::string& text, uint32_t colour,
                                  int font) override {
        draws.push_back({Draw::ExtendString, x, y, 0, 0, text, colour, font, sx, sy});
    }
    int GetDrawStringWidthToHandle(const std::string& text, int font) override;
    uint32_t GetColorCode(int r, int g, int b) override { return uint32_t(r << 16 | g << 8 | b); }
    void DrawExtendGraph(int x1, int y1, int x2, int y2, int graph) override {
        draws.push_back({Draw::Graph, x1, y1, x2, y2, {}, 0, graph, 1.0, 1.0});
    }
    int LoadIconGraph(const std::string& fileName) override;
    void DeleteGraph(int graph) override { deletedGraphs.push_back(graph); }
    bool GetGraphSize(int graph, int& w, int& h) override;
    std::optional<std::vector<std::string>> ReadFileLines(const std::string& path) override;

    // The text of the string draws, in order.
    std::string DrawnText() const;
    int SizeOf(int font) const;

private:
    int nextGraph_ = 500;
};

}  // namespace vorn::test
