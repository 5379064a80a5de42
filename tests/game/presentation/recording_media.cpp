/*
 * Answers font, icon and file requests from tables the test fills, and writes down what was asked.
 * Handles are plain numbers counted upwards, so a test can turn a font handle back into its entry
 * in `fonts`, and text widths follow from that entry's size alone.
 */
#include "tests/game/presentation/recording_media.h"

#include <algorithm>

#include "platform/text/text.h"

namespace vorn::test {

int RecordingMedia::CreateFontToHandle(const std::string& face, int size, int thickness, int fontType,
                                       int charSet) {
    calls.push_back("CreateFontToHandle " + face + " " + std::to_string(size) + " " + std::to_string(charSet));
    // A failing face is still listed in `calls` but uses up no handle, so the next font that
    // succeeds gets the number this one would have had.
    if (std::find(failingFaces.begin(), failingFaces.end(), face) != failingFaces.end()) return -1;
    fonts.push_back({face, size, thickness, fontType, charSet});
    return kFirstFont + int(fonts.size()) - 1;
}

void RecordingMedia::ChangeFont(const std::string& face, int charSet) {
    // Made at every lookup: only the first is kept, to keep the list short.
    const std::string call = "ChangeFont " + face + " " + std::to_string(charSet);
    if (calls.empty() || calls.back() != call) calls.push_back(call);
}

int RecordingMedia::SizeOf(int font) const {
    const int i = font - kFirstFont;
    // An unknown handle has size 0, which makes texts measured with it 0 wide.
    return i >= 0 && size_t(i) < fonts.size() ? fonts[size_t(i)].size : 0;
}

int RecordingMedia::GetDrawStringWidthToHandle(const std::string& text, int font) {
    // The half is rounded down per byte, before multiplying: at size 21, three bytes are 3 * 10 =
    // 30 wide, not 31.
    return int(text.size()) * (SizeOf(font) / 2);
}

int RecordingMedia::LoadIconGraph(const std::string& fileName) {
    auto it = images.find(fileName);
    if (it == images.end()) return -1;
    // Loading the same file twice gives two handles, each with its own entry.
    graphs[nextGraph_] = it->second;
    return nextGraph_++;
}

bool RecordingMedia::GetGraphSize(int graph, int& w, int& h) {
    auto it = graphs.find(graph);
    // On an unknown handle w and h keep the caller's values.
    if (it == graphs.end()) return false;
    w = it->second.first;
    h = it->second.second;
    return true;
}

std::optional<std::vector<std::string>> RecordingMedia::ReadFileLines(const std::string& path) {
    auto it = files.find(path);
    if (it == files.end()) return std::nullopt;
    return it->second;
}

std::string RecordingMedia::DrawnText() const {
    std::string s;
    for (const Draw& d : draws)
        if (d.kind != Draw::Graph) s += d.text;
    return s;
}

}  // namespace vorn::test
