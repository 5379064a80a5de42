// The creation settings of new graphs (members of the draw state that only
// graph creation reads), and the keeper that puts settings back after an
// operation changed them for one call.
#pragma once

#include <cstdint>

namespace vorn {

struct GraphCreateSettings {
    int bitDepth = 0;  // 0: chosen by the graph's kind
    int use3D = 1;
    int drawValid = 0;
    int makeGraphAlpha = 0;
    int alphaTest = 1;
    int systemMem = 0;
    int blendImage = 0;
    int unmanagedTexture = 0;
    uint32_t transColor = 0;  // the draw state's transparent colour, 0x00RRGGBB
};

GraphCreateSettings& GetGraphCreateSettings();
// The values at the start of graphics management.
void ResetGraphCreateSettings();

// Flag 1: video memory while the memory-surface screen is used. 0.
int SetUseVideoMemGraphCreateFlag(int flag);
int SetSystemMemGraphCreateFlag(int flag);
int SetDrawValidGraphCreateFlagBody(int flag);

// Keeps every setting and puts them all back when it goes out of scope, on
// every return path.
class GraphSettingsKeeper {
public:
    GraphSettingsKeeper() : kept_(GetGraphCreateSettings()) {}
    ~GraphSettingsKeeper() { GetGraphCreateSettings() = kept_; }
    GraphSettingsKeeper(const GraphSettingsKeeper&) = delete;
    GraphSettingsKeeper& operator=(const GraphSettingsKeeper&) = delete;

private:
    GraphCreateSettings kept_;
};

}  // namespace vorn
