/*
 * Plays standard MIDI files kept in memory, using FluidSynth to turn them into samples on demand.
 * Create() finds a SoundFont and builds the synthesizer, AddList() stores checked files, and
 * Play() builds a fresh FluidSynth player for one of them. Time advances only as MixInto()
 * renders, so the output's pulling drives the song. One mutex guards the lists, the playback state
 * and the render buffers, and methods ending in Locked expect it to be held.
 */
#include "platform/midi/player.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <utility>

namespace vorn::midi {

namespace {

constexpr int kSynthRate = 44100;
// FluidSynth's own gain of 0.2 leaves General MIDI music far below sampled
// music of the same volume. At 2.0 a lead instrument's note at full
// velocity peaks at about half of full scale, as a voice of a sampled tune
// does; the volume rule then acts on both alike.
constexpr double kSynthGain = 2.0;
// The master volume's range: -2500 silent, 0 a 100 % entry.
constexpr double kMasterPerPercent = 25.0;

// Uses the error_code overload, so a missing or inaccessible path gives false instead of an
// exception.
bool Readable(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// Lists folders in order of preference, the user's data folder before the system's. An environment
// variable that is set but empty counts as unset. Folders are not checked for existence here.
std::vector<std::string> SoundFontFolders() {
    std::vector<std::string> folders;
    auto add = [&](const std::string& base) {
        folders.push_back(base + "/soundfonts");
        folders.push_back(base + "/sounds/sf2");
    };
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) add(x);
    else if (const char* h = std::getenv("HOME"); h && *h) add(std::string(h) + "/.local/share");
    std::string dirs = std::getenv("XDG_DATA_DIRS") && *std::getenv("XDG_DATA_DIRS") ? std::getenv("XDG_DATA_DIRS")
                                                                                     : "/usr/local/share:/usr/share";
    for (size_t start = 0; start <= dirs.size();) {
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        // Skips empty parts, so "/a::/b" yields only the folders under /a and /b.
        if (end > start) add(dirs.substr(start, end - start));
        start = end + 1;
    }
    return folders;
}

// A null log function silences that level for the whole process.
void Quiet() {
    for (int level = 0; level < LAST_LOG_LEVEL; ++level) fluid_set_log_function(level, nullptr, nullptr);
}

}  // namespace

std::string FindSoundFont() {
    // A set but unreadable override ends the search with an empty result instead of falling
    // through to other fonts.
    if (const char* own = std::getenv("VORN_SOUNDFONT")) return Readable(own) ? own : "";
    Quiet();
    if (fluid_settings_t* s = new_fluid_settings()) {
        char* path = nullptr;
        std::string found;
        if (fluid_settings_dupstr(s, "synth.default-soundfont", &path) == FLUID_OK && path) found = path;
        // fluid_settings_dupstr() hands over its copy, so it is freed here once found holds the
        // text.
        fluid_free(path);
        delete_fluid_settings(s);
        if (Readable(found)) return found;
    }
    const auto folders = SoundFontFolders();
    // Names form the outer loop, so a preferred font in the last folder beats a less preferred one
    // in the first.
    for (const char* name : {"default-GM.sf2", "FluidR3_GM.sf2", "TimGM6mb.sf2", "GeneralUser GS.sf2"})
        for (const auto& f : folders)
            if (Readable(f + "/" + name)) return f + "/" + name;
    for (const auto& f : folders) {
        std::error_code ec;
        std::vector<std::string> any;
        for (const auto& e : std::filesystem::directory_iterator(f, ec))
            if (e.path().extension() == ".sf2" && Readable(e.path().string())) any.push_back(e.path().string());
        // Directory order is unspecified; sorting makes the pick the same on each run.
        std::sort(any.begin(), any.end());
        if (!any.empty()) return any.front();
    }
    return "";
}

// The two sides have different slopes: 50 gives 2.0 and -100 gives 0.5. Clamping bounds the factor
// to 0.05..9.0, so it never reaches zero or below.
double TempoOfDepth(int depth) {
    depth = std::clamp(depth, -190, 400);
    return depth >= 0 ? 1.0 + depth / 50.0 : 1.0 + depth / 200.0;
}

struct Player::Synth {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    fluid_player_t* player = nullptr;
    // The order matters: the player uses the synth and the synth uses the settings, so each goes
    // before what it depends on. Null members are skipped, which lets a half-built Synth be
    // destroyed.
    ~Synth() {
        if (player) {
            fluid_player_stop(player);
            delete_fluid_player(player);
        }
        if (synth) delete_fluid_synth(synth);
        if (settings) delete_fluid_settings(settings);
    }
};

std::shared_ptr<Player> Player::Create(std::string* why) {
    Quiet();
    const std::string font = FindSoundFont();
    if (font.empty()) {
        *why = "no General MIDI SoundFont found (install timgm6mb-soundfont or set VORN_SOUNDFONT)";
        return nullptr;
    }
    // The constructor is private, so std::make_shared cannot reach it. The early returns below
    // drop p, and with it whatever Synth already holds.
    std::shared_ptr<Player> p(new Player);
    p->synth_ = std::make_unique<Synth>();
    Synth& s = *p->synth_;
    s.settings = new_fluid_settings();
    if (s.settings) {
        fluid_settings_setnum(s.settings, "synth.sample-rate", kSynthRate);
        fluid_settings_setnum(s.settings, "synth.gain", kSynthGain);
        // Ties the player's clock to rendered samples instead of the system timer. Pausing relies
        // on this: while nothing is rendered, the song stands still.
        fluid_settings_setstr(s.settings, "player.timing-source", "sample");
        fluid_settings_setint(s.settings, "synth.threadsafe-api", 1);
        s.synth = new_fluid_synth(s.settings);
    }
    if (!s.synth) {
        *why = "the synthesizer cannot be made";
        return nullptr;
    }
    if (fluid_synth_sfload(s.synth, font.c_str(), 1) == FLUID_FAILED) {
        *why = "the SoundFont " + font + " cannot be loaded";
        return nullptr;
    }
    return p;
}

Player::~Player() = default;

// The file is scanned before the lock is taken, and a bad one leaves an existing entry untouched.
// A good one replaces the entry of the same number.
int Player::AddList(int listId, std::span<const uint8_t> smf) {
    SmfInfo info;
    if (ScanSmf(smf, &info) != 0) return -1;
    std::lock_guard<std::mutex> lock(mutex_);
    lists_[listId].assign(smf.begin(), smf.end());
    return 0;
}

void Player::DeleteList(int listId) {
    std::lock_guard<std::mutex> lock(mutex_);
    lists_.erase(listId);
}

void Player::ClearLists() {
    std::lock_guard<std::mutex> lock(mutex_);
    lists_.clear();
}

// Deleting the player does not end notes already sounding, so the synth is silenced on all
// channels (-1) too. Marking the end as noticed keeps a stopped song from reporting one.
void Player::StopLocked() {
    Synth& s = *synth_;
    if (s.player) {
        fluid_player_stop(s.player);
        delete_fluid_player(s.player);
        s.player = nullptr;
    }
    fluid_synth_all_sounds_off(s.synth, -1);
    paused_ = false;
    endNoticed_ = true;
}

int Player::Play(int option, int listId, int milliseconds) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = lists_.find(listId);
    // An unknown entry returns before anything is stopped, so the current song plays on.
    if (it == lists_.end()) return -1;
    StopLocked();
    SmfInfo info;
    ScanSmf(it->second, &info);
    const bool loop = option & 1;
    uint64_t start = SmfTickAt(info, milliseconds);
    if (start > 0 && start >= info.lastTick) {
        // Past the end: a single play has nothing left, a loop goes round.
        if (!loop || info.lastTick == 0) return 0;
        // Wraps into the song: with a last tick of 1920, a start at tick 5000 becomes 1160.
        start %= info.lastTick;
    }
    Synth& s = *synth_;
    // Clears programs and controllers the previous song left set, which would otherwise colour
    // this one.
    fluid_synth_system_reset(s.synth);
    s.player = new_fluid_player(s.synth);
    if (!s.player || fluid_player_add_mem(s.player, it->second.data(), it->second.size()) != FLUID_OK) {
        StopLocked();
        return -1;
    }
    // FluidSynth takes -1 as repeating forever and 1 as a single pass.
    fluid_player_set_loop(s.player, loop ? -1 : 1);
    looping_ = loop;
    // Arms the end notice for this song. The failure path below disarms it again through
    // StopLocked().
    endNoticed_ = false;
    fluid_player_set_tempo(s.player, FLUID_PLAYER_TEMPO_INTERNAL, tempo_);
    if (fluid_player_play(s.player) != FLUID_OK) {
        StopLocked();
        return -1;
    }
    if (start > 0) {
        // The player takes a seek only once its file is loaded, which the
        // first rendered block does; that block is not heard.
        left_.assign(64, 0.0f);
        right_.assign(64, 0.0f);
        fluid_synth_write_float(s.synth, 64, left_.data(), 0, 1, right_.data(), 0, 1);
        fluid_player_seek(s.player, int(std::min<uint64_t>(start, 0x7FFFFFFF)));
    }
    return 0;
}

void Player::Stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    StopLocked();
}

void Player::TogglePause() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!synth_->player) return;
    paused_ = !paused_;
    // Cuts held notes, which would otherwise sound on from where they froze when rendering
    // resumes.
    if (paused_) fluid_synth_all_sounds_off(synth_->synth, -1);
}

void Player::Reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    fluid_synth_system_reset(synth_->synth);
}

void Player::SetMasterVolume(int volume) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The percent the game made the value from, through the rule sampled
    // sound follows.
    const double percent = 100.0 + volume / kMasterPerPercent;
    gain_ = float(audio::GainOfVolume(audio::AttenuationOfScale(percent)) / 65536.0);
}

void Player::SetTempoDepth(int depth) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Kept even with no song playing, since Play() applies it to each new player.
    tempo_ = TempoOfDepth(depth);
    if (synth_->player) fluid_player_set_tempo(synth_->player, FLUID_PLAYER_TEMPO_INTERNAL, tempo_);
}

// A paused song still counts as playing, because pausing only halts rendering and leaves
// FluidSynth's status alone.
bool Player::Playing() {
    std::lock_guard<std::mutex> lock(mutex_);
    return synth_->player && fluid_player_get_status(synth_->player) == FLUID_PLAYER_PLAYING;
}

void Player::SetEndNotice(std::function<void()> notice) {
    std::lock_guard<std::mutex> lock(mutex_);
    endNotice_ = std::move(notice);
}

void Player::MixInto(int32_t* acc, int frames, int rate) {
    std::function<void()> notice;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        MixLocked(acc, frames, rate);
        // Checked right after rendering, since that is what moves a song to its end. endNoticed_
        // is set under the lock, so later blocks do not report the same end again.
        if (!looping_ && !endNoticed_ && synth_->player &&
            fluid_player_get_status(synth_->player) == FLUID_PLAYER_DONE) {
            endNoticed_ = true;
            notice = endNotice_;
        }
    }
    // Outside the lock: the notice may reach code that asks this player.
    if (notice) notice();
}

void Player::MixLocked(int32_t* acc, int frames, int rate) {
    if (!synth_->player || paused_ || frames <= 0 || rate <= 0) return;
    // The synthesizer runs at its own rate; other output rates take the
    // nearest of its frames.
    const int made = rate == kSynthRate ? frames : int(int64_t(frames) * kSynthRate / rate) + 1;
    left_.assign(size_t(made), 0.0f);
    right_.assign(size_t(made), 0.0f);
    fluid_synth_write_float(synth_->synth, made, left_.data(), 0, 1, right_.data(), 0, 1);
    // Clipped after the volume, so that a quieter entry keeps more headroom.
    auto sample = [&](float v) { return int32_t(std::lrint(std::clamp(v * gain_, -1.0f, 1.0f) * 32767.0f)); };
    for (int i = 0; i < frames; ++i) {
        // Positions are rounded down: at 48000 Hz, output frame 100 takes synthesizer frame 91.
        // The bound keeps the index inside the rendered block.
        const size_t j = rate == kSynthRate ? size_t(i) : std::min(size_t(int64_t(i) * kSynthRate / rate), size_t(made - 1));
        // Adds to the interleaved stereo buffer rather than overwriting it, so what other sources
        // have mixed in is kept.
        acc[2 * i] += sample(left_[j]);
        acc[2 * i + 1] += sample(right_[j]);
    }
}

}  // namespace vorn::midi
