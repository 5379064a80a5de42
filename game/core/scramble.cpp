#include "game/core/scramble.h"

#include <algorithm>
#include <string>

#include "game/core/error_box.h"
#include "game/core/program_end.h"
#include "platform/fs/fs.h"
#include "platform/text/text.h"

namespace vorn {
namespace {

// Pass i touches every kPassStep[i]-th byte of the span.
constexpr size_t kPassStep[] = {1, 2, 5};

// One generator step is state * kA + kC; eight steps at once are state * kA8
// + kC8. Eight lanes, each eight steps apart, break the serial chain of
// multiplications so the passes run at memory speed.
constexpr uint32_t kA = 214013u, kC = 2531011u;
constexpr uint32_t kA8 = [] {
    uint32_t a = 1;
    for (int i = 0; i < 8; ++i) a *= kA;
    return a;
}();
constexpr uint32_t kC8 = [] {
    uint32_t c = 0;
    for (int i = 0; i < 8; ++i) c = c * kA + kC;
    return c;
}();

// The byte that rand()'s (value & 0xFF000) >> 12 gives: bits 12..14 of the
// 15-bit result, which are bits 28..30 of the state.
inline uint8_t PassByte(uint32_t state) { return static_cast<uint8_t>((state >> 28) & 7); }

void ScramblePass(CrtRandom& generator, uint8_t* data, size_t size, size_t step, uint32_t seed) {
    size_t count = (size + step - 1) / step;
    uint32_t lane[8];
    uint32_t state = seed;
    for (uint32_t& l : lane) l = state = state * kA + kC;
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        for (int k = 0; k < 8; ++k) {
            data[(i + k) * step] ^= PassByte(lane[k]);
            state = lane[k];
            lane[k] = lane[k] * kA8 + kC8;
        }
    }
    // The generator continues from the last step taken, as the plain loop left it.
    generator.Seed(i ? state : seed);
    for (; i < count; ++i) {
        generator.Next();
        data[i * step] ^= PassByte(generator.state());
    }
}

}  // namespace

void ScramblePasses(CrtRandom& generator, std::span<uint8_t> span, std::span<const uint8_t> seeds) {
    size_t passes = std::min(seeds.size(), std::size(kPassStep));
    for (size_t pass = 0; pass < passes; ++pass)
        ScramblePass(generator, span.data(), span.size(), kPassStep[pass], seeds[pass]);
}

uint8_t ByteSum(std::span<const uint8_t> bytes) {
    uint8_t sum = 0;
    for (uint8_t b : bytes) sum = static_cast<uint8_t>(sum + b);
    return sum;
}

bool SeedsMarkPlainFile(std::span<const uint8_t> seeds) {
    return !seeds.empty() && std::all_of(seeds.begin(), seeds.end(), [](uint8_t s) { return s == 0; });
}

void ScrambleFileData(std::string_view fileName, std::span<uint8_t> buffer, size_t start, size_t end,
                      std::span<const uint8_t> seeds, int checkMode, uint8_t* checkByte) {
    if (SeedsMarkPlainFile(seeds)) return;
    end = std::min(end, buffer.size());
    start = std::min(start, end);
    std::span<uint8_t> span = buffer.subspan(start, end - start);

    if (checkMode < 0 && checkByte) *checkByte = ByteSum(span);
    ScramblePasses(SharedCrtRandom(), span, seeds);
    if (checkMode > 0 && checkByte && ByteSum(span) != *checkByte) {
        std::string name(fileName);
        std::string message = text::Sjis("ファイル ");
        message += name;
        message += text::Sjis(" が改竄されたか、破損している可能性があります。\nロードを中止します。");
        ShowErrorBox(message, "", "");
        EndProgramAfterFatalError(1, "the game ended: the data file \"" + fs::ShownPath(name) +
                                         "\" fails its scrambling check (changed or damaged)");
    }
}

}  // namespace vorn
