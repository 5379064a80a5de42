// Movies shown in graphs: opening, closing, and bringing the picture up to
// date by the movie's sound or the clock.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "media/base/load_report.h"
#include "media/base/log.h"
#include "media/file/file.h"
#include "media/file/stream.h"
#include "media/base/memory.h"
#include "media/graphics/graph_data.h"
#include "media/graphics/graph_surfaces.h"
#include "media/movie/entries.h"
#include "media/movie/movie_data.h"
#include "media/movie/movie_video.h"
#include "media/movie/theora_timing.h"
#include "media/sound/sound_data.h"
#include "media/sound/sound_play.h"
#include "media/system/library.h"
#include "platform/text/text.h"

namespace vorn {
namespace {

constexpr int kTheoraStock = 10;

bool OpenAsTheora(MovieData* m, const char* path, int* widthOut, int* heightOut) {
    m->fileStream = FileReadOpenBody(path, 0, 1, 0);
    if (!m->fileStream) return false;
    m->theora.reset(OpenTheoraMovie(*GetFileStreamOps(), m->fileStream, kTheoraStock));
    if (!m->theora) {
        FileReadCloseBody(m->fileStream);
        m->fileStream = 0;
        return false;
    }
    const int type = GetCreateSoundType();
    SetCreateSoundTypeBody(3);
    {
        // A movie without sound is no failure; one whose sound is refused
        // plays silently, and says why.
        LoadReportHold hold;
        TakeLoadRefusal();
        m->soundHandle = LoadSoundFromFileBody(path, 1, -1);
    }
    std::string why = TakeLoadRefusal();
    if (m->soundHandle < 0 && TheoraMovieHasVorbis(m->theora.get()) && why != kNoSoundDevice) {
        m->soundRefusal = std::move(why);
        m->path = path;
    }
    if (m->soundHandle < 0) m->soundHandle = -1;
    SetCreateSoundTypeBody(type);
    FitTheoraSound(m);
    TheoraMovieInfo info{};
    GetTheoraMovieInfo(m->theora.get(), &info);
    m->width = info.width;
    m->height = info.height;
    if (widthOut) *widthOut = info.width;
    if (heightOut) *heightOut = info.height;
    m->isTheora = 1;
    m->image = GetTheoraMovieImage(m->theora.get());
    m->surfaceMode = 0;
    return true;
}

// Why the file opened as no movie, told by its first bytes when neither
// engine knew more.
std::string MovieRefusal(const char* path) {
    const StreamHandle file = FileReadOpenBody(path, 0, 0, 0);
    if (!file) return "no such file, or it cannot be read";
    const std::vector<uint8_t> head = ReadStreamHead(*GetFileStreamOps(), file);
    FileReadCloseBody(file);
    return RefusedDataReason(LoadedKind::kMovie, head);
}

void CloseMovieRecord(std::unique_ptr<MovieData> m) {
    if (!m) return;
    if (m->isTheora) {
        m->theora.reset();  // the decoder stops reading before its stream goes
        if (m->fileStream) FileReadCloseBody(m->fileStream);
    }
    if (m->soundHandle != -1) DeleteSoundBody(m->soundHandle, 0);
    CloseMovieVideo(m.get());
    ReleaseBaseImageBody(&m->frameImage);
}

// A picture that reaches no graph stays due: the next update of a graph
// that shows the movie transfers it.
void TransferToGraph(MovieData* m, int graph) {
    GraphData* g = GetGraphData(graph);
    m->graphHasPicture = g && m->image && m->image->Pixels &&
                         GetGraphSurfaceMaker(*g).TransferImage(*g, *m->image, nullptr, 0, 0) == 0;
}

// The Theora frame due now, moved to; the picture into the graph.
void UpdateTheora(MovieData* m, int graph) {
    StepTheoraMovie(m);
    if (ConvertTheoraMovieFrame(m->theora.get(), 1, 0) || !m->graphHasPicture) TransferToGraph(m, graph);
}

}  // namespace

int OpenMovieToGraphBody(const char* path, int* widthOut, int* heightOut, int surfaceMode) {
    if (!path) return -1;
    if (GetMovieCount() >= kMovieTableSize) {
        constexpr char kFull[] = "the movie table is full";
        SetLoadRefusal(kFull);
        ReportLoadFailure(LoadedKind::kMovie, path, kFull);
        return -1;
    }
    std::unique_ptr<MovieData> m(new (std::nothrow) MovieData);
    if (!m) {
        LogAdd(text::Sjis("メモリの確保に失敗しました in OpenMovieToGraph"));
        return -1;
    }
    TakeLoadRefusal();
    if (!OpenAsTheora(m.get(), path, widthOut, heightOut)) {
        // A Theora movie refused for what it holds says so, though the
        // other engine is tried as well.
        std::string why = TakeLoadRefusal();
        if (OpenMovieVideo(m.get(), path, widthOut, heightOut, surfaceMode) != 0) {
            LogAdd(text::Sjis("ムービーファイルオープン処理時にエラーが発生しました"));
            const std::string asVideo = TakeLoadRefusal();
            if (why.empty()) why = asVideo;
            if (why.empty()) why = MovieRefusal(path);
            // The graph loader that tried the file as a movie tells it.
            SetLoadRefusal(why);
            ReportLoadFailure(LoadedKind::kMovie, path, why);
            return -1;
        }
        m->image = &m->frameImage;
    }
    m->stopped = 1;
    m->playing = 0;
    m->playType = 1;
    // A movie without sound is no refusal of it.
    TakeLoadRefusal();
    const int handle = AddMovieHandle(std::move(m));
    return handle;
}

int CloseMovieBody(int graph) {
    bool valid = false;
    MovieData* m = GetGraphMovie(graph, &valid);
    if (!valid) return -1;
    if (!m) return GetGraphData(graph)->MovieHandle == -1 ? 0 : -1;
    CloseMovieRecord(RemoveMovieHandle(GetGraphData(graph)->MovieHandle));
    return 0;
}

int CloseMovieHandleBody(int movieHandle) {
    if (!GetMovieData(movieHandle)) return -1;
    CloseMovieRecord(RemoveMovieHandle(movieHandle));
    return 0;
}

int UpdateMovieBody(int graph) {
    bool valid = false;
    MovieData* m = GetGraphMovie(graph, &valid);
    if (!valid) return -1;
    if (!m) return GetGraphData(graph)->MovieHandle == -1 ? 0 : -1;
    if (m->isTheora) {
        UpdateTheora(m, graph);
    } else if (UpdateMovieVideo(m) || !m->graphHasPicture) {
        TransferToGraph(m, graph);
    }
    return 0;
}

namespace {

int PlayMovie(MovieData* m, int playType, int resumeOnly) {
    if (!m->stopped) return 0;
    if (resumeOnly == 1 && !m->playing) return 0;
    if (playType == -1) playType = m->playType;
    if (playType == 0) playType = 1;
    if (m->isTheora) {
        StartTheoraMovie(m, playType);
        if (!m->soundRefusal.empty()) {
            ReportLoadFailure(LoadedKind::kMovie, m->path,
                              "its sound could not be read (" + std::exchange(m->soundRefusal, {}) +
                                  "), so it plays silently");
        }
    } else {
        StartMovieVideo(m, playType);
    }
    m->stopped = 0;
    m->playType = playType;
    m->playing = 1;
    return 0;
}

int PauseMovie(MovieData* m, int graph, int keepMark) {
    if (m->stopped) return 0;
    if (m->isTheora) {
        // The picture first: a sound stopped before it would seem ended.
        UpdateTheora(m, graph);
        if (m->soundHandle != -1) StopSoundBody(m->soundHandle);
    } else {
        PauseMovieVideo(m);
    }
    m->stopped = 1;
    if (keepMark != 1) m->playing = 0;
    return 0;
}

}  // namespace

int PlayMovieToGraphBody(int graph, int playType, int resumeOnly) {
    bool valid = false;
    MovieData* m = GetGraphMovie(graph, &valid);
    if (!valid) return -1;
    if (!m) return GetGraphData(graph)->MovieHandle == -1 ? 0 : -1;
    return PlayMovie(m, playType, resumeOnly);
}

int PauseMovieToGraphBody(int graph, int keepMark) {
    bool valid = false;
    MovieData* m = GetGraphMovie(graph, &valid);
    if (!valid) return -1;
    if (!m) return GetGraphData(graph)->MovieHandle == -1 ? 0 : -1;
    return PauseMovie(m, graph, keepMark);
}

// Through the graphs, so that the picture of the paused frame lands in the
// graph that shows it. Graphs sharing one movie (derived graphs) pause it
// once: a second pause of a stopped movie does nothing.
int PauseAllMoviesBody() {
    for (int slot = 0; slot < GetGraphHighWater(); ++slot) {
        const GraphData* g = GetGraphDataAtSlot(slot);
        if (g && g->MovieHandle != -1) PauseMovieToGraphBody(GetGraphDataHandle(g), 1);
    }
    return 0;
}

// A second play of a running movie does nothing, so the movie table serves.
int ResumeAllMoviesBody() {
    for (int slot = 0; slot < kMovieTableSize; ++slot) {
        if (MovieData* m = GetMovieData(MovieHandleOfSlot(slot))) PlayMovie(m, -1, 1);
    }
    return 0;
}

int ReleaseAllMovieSurfacesBody() {
    for (int slot = 0; slot < kMovieTableSize; ++slot) {
        MovieData* m = GetMovieData(MovieHandleOfSlot(slot));
        if (m && !m->isTheora && !MovieVideoReleased(m)) ReleaseMovieVideo(m);
    }
    return 0;
}

int RestoreAllMovieSurfacesBody() {
    for (int slot = 0; slot < kMovieTableSize; ++slot) {
        MovieData* m = GetMovieData(MovieHandleOfSlot(slot));
        if (!m || m->isTheora || !MovieVideoReleased(m)) continue;
        const std::string path = m->path;
        if (OpenMovieVideo(m, path.c_str(), nullptr, nullptr, m->surfaceMode) != 0) return -1;
        RestoreMovieVideoPosition(m);
        if (!m->stopped) PlayMovieVideo(m);
    }
    return 0;
}

// No overlays exist here: movies never open in overlay mode, so there is
// nothing to show this way.
int DrawMovieFrame(int /*scale*/, int /*x*/, int /*y*/, MovieData* /*movie*/) {
    return 0;
}

void ResetMovieTable() {
    for (int slot = 0; slot < kMovieTableSize; ++slot) {
        const int handle = MovieHandleOfSlot(slot);
        if (handle != -1) CloseMovieRecord(RemoveMovieHandle(handle));
    }
}

}  // namespace vorn
