// Presentation media that draw nothing: fonts whose glyphs are 8 pixels a
// byte, icons and list files from what the fuzz target gives.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "game/presentation/presentation_media.h"

namespace vorn::fuzz {

// Stands in for the real media without drawing. A target fills the list fields to choose what
// ReadFileLines returns, and reads `live` to see which icon graphs remain undeleted.
class QuietPresentation final : public PresentationMedia {
public:
    std::vector<std::string> listLines;
    bool hasList = false;
    // Counts up without reuse, so a deleted handle never comes to name a later icon.
    int nextGraph = 1;
    std::map<int, int> live;  // graphs not yet deleted

    int CreateFontToHandle(const std::string&, int size, int, int, int) override { return size < 0 ? -1 : 1; }
    void InitFontToHandle() override {}
    void ChangeFont(const std::string&, int) override {}
    void ChangeFontType(int) override {}
    void SetFontThickness(int) override {}
    std::vector<std::string> EnumFontNames() override { return {}; }
    void DrawStringToHandle(int, int, const std::string&, uint32_t, int) override {}
    void DrawExtendStringToHandle(int, int, double, double, const std::string&, uint32_t, int) override {}
    // Counts bytes, not characters: a two-byte character is 16 wide.
    int GetDrawStringWidthToHandle(const std::string& s, int) override { return int(s.size()) * 8; }
    uint32_t GetColorCode(int r, int g, int b) override { return uint32_t(r << 16 | g << 8 | b); }
    void DrawExtendGraph(int, int, int, int, int) override {}
    int LoadIconGraph(const std::string& name) override {
        // Lengths divisible by three fail, the empty name included, so callers also meet a missing
        // icon.
        if (name.size() % 3 == 0) return -1;
        live[nextGraph] = int(name.size());
        return nextGraph++;
    }
    void DeleteGraph(int graph) override { live.erase(graph); }
    bool GetGraphSize(int graph, int& w, int& h) override {
        // Sizes cycle from 0 to 39: graph 41 is 1 by 1, and graph 40 has no area though the call
        // succeeds.
        w = h = graph % 40;
        return true;
    }
    std::optional<std::vector<std::string>> ReadFileLines(const std::string&) override {
        // No list at all differs from a list with no lines.
        if (!hasList) return std::nullopt;
        return listLines;
    }
};

}  // namespace vorn::fuzz
