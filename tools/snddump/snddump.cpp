/*
 * Turns one sound input into a line of description and a 16-bit PCM WAVE file. DumpSound loads the
 * whole file into memory, opens a decoder on it, decodes everything, asks FindDamage what is
 * lacking, then has To16 widen the samples and writes the image. Failures put a reason on the
 * error stream and return kFailed. Damage is reported only after the output is written, so the
 * part that did decode is kept.
 */
#include "tools/snddump/snddump.h"

#include <cerrno>
#include <cstdint>
#include <fstream>

#include "media/base/load_report.h"
#include "media/sound/decoder.h"
#include "platform/fs/fs.h"
#include "tools/cli/cli.h"
#include "tools/cli/game_archives.h"

namespace vorn::snddump {

namespace {

const char* KindName(const SoundDecoder& d) {
    switch (d.kind) {
    case kDecoderPcmWave: return "PCM WAVE";
    case kDecoderOggVorbis: return "Ogg Vorbis";
    default: break;
    }
    // Other kinds are told apart by totalSamples alone: zero or more is called MP3, a negative
    // count compressed WAVE.
    return d.totalSamples >= 0 ? "MP3" : "compressed WAVE";
}

// 8-bit unsigned samples become 16-bit; 16-bit ones stay.
std::vector<uint8_t> To16(const WaveFormat& f, const std::vector<uint8_t>& pcm, WaveFormat* out) {
    *out = f;
    out->bitsPerSample = 16;
    // The derived sizes follow the new width: stereo at 44100 Hz gives blocks of 4 bytes and
    // 176400 bytes a second.
    out->blockAlign = uint16_t(f.channels * 2);
    out->avgBytesPerSec = f.samplesPerSec * out->blockAlign;
    out->extraSize = 0;
    if (f.bitsPerSample == 16) return pcm;
    std::vector<uint8_t> wide;
    wide.reserve(pcm.size() * 2);
    for (uint8_t b : pcm) {
        // Unsigned silence is 128, so 0 becomes -32768, 128 becomes 0 and 255 becomes 32512. The
        // low byte is stored first, as WAVE expects.
        const int16_t s = int16_t((b - 128) * 256);
        wide.push_back(uint8_t(uint16_t(s)));
        wide.push_back(uint8_t(uint16_t(s) >> 8));
    }
    return wide;
}

}  // namespace

int DumpSound(const std::string& input, const std::string& output, std::ostream& report, std::ostream& errors,
              const std::optional<std::string>& key) {
    const std::string shown = cli::Shown(input);
    std::vector<uint8_t> file;
    const cli::GameArchives archives(input, key);
    // Drops a refusal left by an earlier load, so that the one taken after a failed read concerns
    // this file.
    TakeLoadRefusal();
    if (ReadWholeSoundFile(fs::DiskToCp932(input).c_str(), &file) != 0) {
        // One larger than the player reads whole is refused, unread, for its size.
        if (const std::string over = TakeLoadRefusal(); !over.empty()) {
            errors << "snddump: " << shown << ": " << over << "\n";
            return cli::kFailed;
        }
        const std::string why = archives.WhyUnread();
        errors << "snddump: " << (why.empty() ? shown + ": cannot be read through the file table" : why) << "\n";
        return cli::kFailed;
    }
    const StreamHandle stream = MemStreamOpen(file.data(), file.size());
    SoundDecoder decoder;
    if (!stream || OpenSoundDecoder(SoundSource{*GetMemStreamOps(), stream}, &decoder) != 0) {
        if (stream) MemStreamClose(stream);
        errors << "snddump: " << shown
               << (file.empty() ? ": an empty file" : ": not a sound file the library decodes (WAVE, MP3, Ogg Vorbis)")
               << "\n";
        return cli::kFailed;
    }
    WaveFormat format;
    std::vector<uint8_t> pcm;
    DecodeWholeSound(&decoder, &format, &pcm);
    // Counts whole blocks only; a zero blockAlign gives 0 frames instead of a division by zero.
    const int64_t frames = format.blockAlign ? int64_t(pcm.size()) / format.blockAlign : 0;
    // FindDamage and KindName both read the decoder, so they run before it is closed.
    const std::string damage = FindDamage(file, decoder, frames);
    const char* kind = KindName(decoder);
    CloseSoundDecoder(&decoder);
    MemStreamClose(stream);

    // Multiplying first keeps the part seconds: 66150 frames at 44100 Hz give 1500 ms.
    const int64_t ms = format.samplesPerSec ? frames * 1000 / format.samplesPerSec : 0;
    report << shown << ": " << kind << ", " << format.channels << " channel(s), " << format.samplesPerSec << " Hz, "
           << format.bitsPerSample << " bits, " << frames << " samples, " << ms << " ms\n";
    if (frames <= 0) {
        errors << "snddump: " << shown << ": damaged: " << damage << "\n";
        return cli::kFailed;
    }

    WaveFormat wide;
    const std::vector<uint8_t> pcm16 = To16(format, pcm, &wide);
    uint8_t record[acm::kWaveFormatBytes];
    acm::WriteWaveFormat(wide, record);
    // Checked after widening, which doubles 8-bit data, and before the size is cast to int below.
    if (pcm16.size() > size_t(INT32_MAX) - 64) {
        errors << "snddump: " << shown << ": too long to be written as one WAVE file\n";
        return cli::kFailed;
    }
    std::vector<uint8_t> image;
    errno = 0;
    bool written = BuildWaveFileImage(&image, record, int(sizeof record), pcm16.data(), int(pcm16.size())) == 0;
    if (written) {
        std::ofstream out(output, std::ios::binary);
        out.write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
        // Output is buffered, so a full disk may show only at the flush; a failed open leaves the
        // stream failed and is caught here too.
        written = bool(out.flush());
    }
    if (!written) {
        errors << "snddump: " << cli::CannotWrite(output) << "\n";
        return cli::kFailed;
    }
    if (!damage.empty()) {
        errors << "snddump: " << shown << ": damaged: " << damage << "; " << cli::Shown(output) << " holds the " << ms
               << " ms that did decode\n";
        return cli::kFailed;
    }
    return cli::kOk;
}

}  // namespace vorn::snddump
