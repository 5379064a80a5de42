#include "game/core/scramble.h"

#include <algorithm>
#include <string>

#include "game/core/error_box.h"
#include "game/core/program_end.h"
#include "platform/text/text.h"

namespace vorn {
namespace {

// Pass i touches every kPassStep[i]-th byte of the span.
constexpr size_t kPassStep[] = {1, 2, 5};

}  // namespace

void ScramblePasses(CrtRandom& generator, std::span<uint8_t> span, std::span<const uint8_t> seeds) {
    size_t passes = std::min(seeds.size(), std::size(kPassStep));
    for (size_t pass = 0; pass < passes; ++pass) {
        generator.Seed(seeds[pass]);
        for (size_t p = 0; p < span.size(); p += kPassStep[pass])
            span[p] ^= static_cast<uint8_t>((generator.Next() & 0xFF000) >> 12);
    }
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
        EndProgramAfterFatalError(1);
    }
}

}  // namespace vorn
