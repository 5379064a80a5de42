// The converters behind OpenConverter, one per kind of source data.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "platform/acm/acm.h"

namespace vorn::acm {

// A checked source format: what every converter needs to know.
struct SourceLayout {
    WaveFormat format;
    size_t inputUnit = 0;        // bytes of one block or frame
    size_t samplesPerUnit = 0;   // sample frames out of one unit
    std::vector<int16_t> coefficients;  // MS ADPCM: pairs
};

// Fills layout and answers true when a converter takes the record.
bool CheckSource(std::span<const uint8_t> source, SourceLayout* layout);

std::unique_ptr<Converter> MakeUnitConverter(const SourceLayout& layout);
std::unique_ptr<Converter> MakeMp3Converter(const SourceLayout& layout);

}  // namespace vorn::acm
