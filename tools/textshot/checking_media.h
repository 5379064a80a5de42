// The library's media for the text box, noting every string drawn and the
// face of every font, so the glyphs of what was drawn can be checked.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/presentation/presentation_media.h"

namespace vorn::textshot {

// Stands between the text box and a real PresentationMedia, handing each call on unchanged so the
// picture is the same as without it. Creating a font records its face and size under the handle;
// the two string drawing calls then look the handle up through Note and add an entry to drawn.
// Fonts must therefore be created through this object for their text to be noted with the right
// face.
class CheckingMedia : public PresentationMedia {
public:
    struct Drawn {
        std::string text;  // CP932
        std::string face;
        int size;
    };
    explicit CheckingMedia(std::unique_ptr<PresentationMedia> library) : library_(std::move(library)) {}

    // One entry for each draw call, in order and with repeats; nothing here empties it.
    std::vector<Drawn> drawn;

    int CreateFontToHandle(const std::string& face, int size, int thickness, int type, int charSet) override {
        const int handle = library_->CreateFontToHandle(face, size, thickness, type, charSet);
        // A handle of -1 means no font was made, so it is not recorded. A handle given out again
        // takes the new face and size.
        if (handle != -1) fonts_[handle] = {face, size};
        return handle;
    }
    void InitFontToHandle() override {
        // The old handles end here; keeping them could pair a reused number with a face it no
        // longer has.
        fonts_.clear();
        library_->InitFontToHandle();
    }
    void ChangeFont(const std::string& face, int charSet) override { library_->ChangeFont(face, charSet); }
    void ChangeFontType(int type) override { library_->ChangeFontType(type); }
    void SetFontThickness(int thickness) override { library_->SetFontThickness(thickness); }
    std::vector<std::string> EnumFontNames() override { return library_->EnumFontNames(); }
    void DrawStringToHandle(int x, int y, const std::string& text, uint32_t colour, int font) override {
        Note(text, font);
        library_->DrawStringToHandle(x, y, text, colour, font);
    }
    void DrawExtendStringToHandle(int x, int y, double sx, double sy, const std::string& text, uint32_t colour,
                                  int font) override {
        Note(text, font);
        library_->DrawExtendStringToHandle(x, y, sx, sy, text, colour, font);
    }
    // Measuring is not drawing, so this text is not noted.
    int GetDrawStringWidthToHandle(const std::string& text, int font) override {
        return library_->GetDrawStringWidthToHandle(text, font);
    }
    uint32_t GetColorCode(int r, int g, int b) override { return library_->GetColorCode(r, g, b); }
    void DrawExtendGraph(int x1, int y1, int x2, int y2, int graph) override {
        library_->DrawExtendGraph(x1, y1, x2, y2, graph);
    }
    int LoadIconGraph(const std::string& fileName) override { return library_->LoadIconGraph(fileName); }
    void DeleteGraph(int graph) override { library_->DeleteGraph(graph); }
    bool GetGraphSize(int graph, int& w, int& h) override { return library_->GetGraphSize(graph, w, h); }
    std::optional<std::vector<std::string>> ReadFileLines(const std::string& path) override {
        return library_->ReadFileLines(path);
    }

private:
    void Note(const std::string& text, int font) {
        auto it = fonts_.find(font);
        // Text drawn with an unrecorded handle is still kept, with an empty face and size 16.
        drawn.push_back({text, it == fonts_.end() ? std::string() : it->second.first,
                         it == fonts_.end() ? 16 : it->second.second});
    }

    std::unique_ptr<PresentationMedia> library_;
    // Font handle to the face and size asked for at creation.
    std::map<int, std::pair<std::string, int>> fonts_;
};

}  // namespace vorn::textshot
