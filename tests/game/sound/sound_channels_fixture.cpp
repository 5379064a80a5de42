/*
 * Gives each sound channel test a fresh world: a temporary data folder as working directory, an
 * in-memory system database, empty channels and a MIDI table whose entries only write down their
 * calls. Tests fill rows with SetRows, write the files those rows name, and read volume or rate
 * back from the mixer's buffers. The interpreter, database and channels are globals, so they are
 * reset both before and after a test.
 */
#include "tests/game/sound/sound_channels_fixture.h"

#include <cstdio>

#include "media/sound/sound_data.h"
#include "platform/audio/mixer.h"
#include "tests/support/sound/sound_fixtures.h"

namespace vorn::test {
namespace {

// The first argument follows a space and the later ones a comma, as in "Play 1,2,250"; a call
// without arguments is just its name, as in "Stop".
void Record(const char* name, std::initializer_list<int> args) {
    std::string s = name;
    const char* sep = " ";
    for (int a : args) {
        s += sep + std::to_string(a);
        sep = ",";
    }
    MidiCalls().push_back(s);
}

int FakeReadList(const void*, int size, int option, int list) {
    // Only whether there were bytes is recorded, as 1 or 0, so expectations do not depend on the
    // length of the file.
    Record("ReadList", {size > 0 ? 1 : 0, option, list});
    return 0;
}
int FakePlay(int option, int list, int start) {
    Record("Play", {option, list, start});
    return 0;
}
void FakeStop() { Record("Stop", {}); }
void FakeMasterVolume(int v) { Record("MasterVolume", {v}); }
void FakeTempoDepth(int d) { Record("TempoDepth", {d}); }

template <typename Fn>
midi::EntryPoint Entry(Fn fn) {
    // Calling through the cast pointer is defined only if the binding casts it back to the exact
    // type of the fake, so a fake's signature has to follow the binding's.
    return reinterpret_cast<midi::EntryPoint>(fn);
}

}  // namespace

std::vector<std::string>& MidiCalls() {
    // One list for the whole process; InstallFakeMidi empties it so that no calls carry over from
    // the test before.
    static std::vector<std::string> calls;
    return calls;
}

void InstallFakeMidi() {
    auto& e = MidiLibrary().entries;
    e = {};
    e[4] = Entry(&FakeReadList);
    e[8] = Entry(&FakePlay);
    e[9] = Entry(&FakeStop);
    e[12] = Entry(&FakeMasterVolume);
    e[13] = Entry(&FakeTempoDepth);
    MidiCalls().clear();
}

void SoundChannelsTest::SetUp() {
    ManualSound::SetUp();
    dir = std::make_unique<TempDir>();
    dir->MakeDir("Data");
    cwd = std::make_unique<ScopedCwd>(dir->path());
    reports = std::make_unique<ReportRecorder>();
    savedSeAndBgm = SEandBGM;
    // 3 lets both effects and music sound; the tests set 0, 1 or 2 to turn one or both off.
    SEandBGM = 3;
    FramesPerTick = 1;
    DataFolderPath = "Data\\";
    MidiAvailableFlag = 0;
    MainInterpreter() = MainInterpreterState();
    SystemDatabase() = Database();
    // Kinds 0 to 2 use types 1 to 3, so four types are needed and type 0 stays empty.
    SystemDatabase().types.resize(4);
    SystemDatabase().definitions.resize(4);
    for (int kind = 0; kind < 3; ++kind) SetRows(kind, {});
    ch() = SoundChannels();
    InstallFakeMidi();
}

void SoundChannelsTest::TearDown() {
    ch() = SoundChannels();
    MidiLibrary().entries = {};
    MidiAvailableFlag = 0;
    SEandBGM = savedSeAndBgm;
    SystemDatabase() = Database();
    MainInterpreter() = MainInterpreterState();
    DataFolderPath.clear();
    reports.reset();
    // The working directory is given up before the folder it points to is removed.
    cwd.reset();
    dir.reset();
    ManualSound::TearDown();
}

void SoundChannelsTest::SetRows(int kind, const std::vector<SoundRow>& rows) {
    DbTypeData& t = SystemDatabase().types[size_t(kind + 1)];
    // The second argument is the index within the row's strings or integers, so the integer
    // columns must keep the order in which row.integers is filled below.
    t.columns = {DbColumnDescriptor(kDbKindString, 0), DbColumnDescriptor(kDbKindInt, 0),
                 DbColumnDescriptor(kDbKindInt, 1), DbColumnDescriptor(kDbKindInt, 2)};
    t.rows.clear();
    for (const SoundRow& r : rows) {
        DbDataRow row;
        row.strings = {r.file};
        row.integers = {r.volume, r.frequency, r.column3};
        t.rows.push_back(row);
    }
    DbTypeDef& d = SystemDatabase().definitions[size_t(kind + 1)];
    d.contentNames.assign(4, "c");
    d.contentDefaults.assign(3, 0);
    d.dataNames.assign(rows.size(), "d");
}

void SoundChannelsTest::WriteWave(const std::string& name, int frames) {
    const Bytes wave = PcmWave(2, 44100, 16, SampleBytes(Tone(frames, 2, 44100)));
    WriteBytes(name, wave);
}

void SoundChannelsTest::WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
    dir->Write("Data/" + name, std::string(bytes.begin(), bytes.end()));
}

int SoundChannelsTest::BufferVolume(int handle) {
    SoundData* d = GetSoundData(handle);
    if (!d) return 1;  // no such sound: no decibel value is positive
    // Starts at a value no real volume can have, like the answer for a missing sound.
    int hdb = 1;
    SoundMixer()->GetVolume(d->buffers[0].platformBuffer, &hdb);
    return hdb;
}

int SoundChannelsTest::BufferFrequency(int handle) {
    SoundData* d = GetSoundData(handle);
    int hz = -1;
    if (d) SoundMixer()->GetFrequency(d->buffers[0].platformBuffer, &hz);
    return hz;
}

}  // namespace vorn::test
