/*
 * Runs lame and sox through shell commands and tells success by the exit status alone. Samples
 * reach lame as a WAVE file in a temporary folder, and the MP3 comes back through the same folder.
 */
#include "tests/support/sound/sound_programs.h"

#include "tests/support/temp_dir.h"
#include "tests/support/wait_limit.h"

namespace vorn::test {

Bytes EncodeMp3WithLame(const std::vector<int16_t>& samples, int channels, int rate) {
    TempDir dir;
    const Bytes wave = PcmWave(uint16_t(channels), uint32_t(rate), 16, SampleBytes(samples));
    dir.Write("in.wav", std::string_view(reinterpret_cast<const char*>(wave.data()), wave.size()));
    const std::string cmd = "lame --quiet --cbr -b 128 '" + dir.path() + "/in.wav' '" + dir.path() + "/out.mp3'";
    if (RunCommand(cmd).status != 0) return {};
    // Read into memory here, because dir's destructor removes the folder on return.
    const std::string mp3 = ReadFile(dir.path() + "/out.mp3");
    return Bytes(mp3.begin(), mp3.end());
}

namespace {

bool HaveProgram(const std::string& name) {
    return RunCommand("command -v " + name + " >/dev/null 2>&1").status == 0;
}

}  // namespace

bool HaveLame() { return HaveProgram("lame"); }

bool HaveSox() { return HaveProgram("sox"); }

// The -D option turns off sox's dithering, whose noise would alter the samples. args goes in
// unquoted, so it can hold several options.
int RunSox(const std::string& in, const std::string& args, const std::string& out) {
    const std::string cmd = "sox -D -V1 '" + in + "' " + args + " '" + out + "' 2>/dev/null";
    return RunCommand(cmd).status == 0 ? 0 : -1;
}

}  // namespace vorn::test
