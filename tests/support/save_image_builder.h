// Save images written straight from the save format's tables, for any format
// version from 96 to 107, independent of the game's save writer. The map's
// live events and the hero come as section bytes made by their own modules.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "game/core/main_interpreter.h"
#include "game/data/database.h"
#include "tests/support/byte_writer.h"

namespace vorn::test {

struct SavedPicture {
    int32_t number = 1;
    uint8_t colourChangeFlag = 0, loadFailureFlag = 0;
    int16_t blend = 0;
    uint8_t stringFlag = 0, divisionFlag = 0;
    std::string text;
    int32_t x = 0, y = 0, across = 1, down = 1, pattern = 1, property5 = 0, anchor = 0;
    int32_t framesLeft = 0, framesTotal = 0, zoomX = 100, zoomY = 100, angle = 0;
    std::array<int32_t, 6> colour{};  // target r g b, start r g b
    std::array<int32_t, 18> effects{0x646464, 0x646464, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 100, 100};
    uint8_t scrollLinked = 0;
};

struct SavedMap {
    int32_t id = -1, cameraX = 0, cameraY = 0;
    int32_t width = 0, height = 0;  // cells from version 105, all `fill`
    int32_t fill = 0;
    std::string baseTile;
    std::array<std::string, 7> autotiles;
    std::vector<int32_t> attributes;  // int32 from 100, bytes before
    std::vector<std::vector<uint8_t>> events;  // character sections
    std::vector<int32_t> reserved;
};

// Variables as the store keeps them.
struct SavedVariables {
    uint32_t random = 0;
    std::vector<std::vector<std::vector<int32_t>>> mapSelf;
    std::vector<std::vector<int32_t>> banks;
    std::vector<std::string> strings;
    std::vector<std::vector<int32_t>> commonInts;
    std::vector<std::vector<std::string>> commonStrings;
};

class SaveImageBuilder {
public:
    explicit SaveImageBuilder(std::string title, int16_t version = 107) : title_(std::move(title)), version_(version) {}

    SaveImageBuilder& Map(const SavedMap& map);
    SaveImageBuilder& Interpreter(const MainInterpreterState& state);
    SaveImageBuilder& Variables(const SavedVariables& variables);
    SaveImageBuilder& Hero(const std::vector<uint8_t>& heroSection);
    SaveImageBuilder& Pictures(const std::vector<SavedPicture>& pictures);
    SaveImageBuilder& VariableDb(const std::vector<DbTypeData>& types);
    // kind, value pairs; kinds of 250 and up carry an int32.
    SaveImageBuilder& InputLog(const std::vector<std::pair<uint8_t, int32_t>>& entries);
    SaveImageBuilder& Trailing(size_t count, uint8_t fill = 0) {
        trailing_.assign(count, fill);
        return *this;
    }

    // The plain image: 20 header bytes of 0, start marker, identity, the
    // sections given, end marker, trailing bytes.
    std::vector<uint8_t> Plain() const;
    // Scrambled with these seeds and the sum stored, as the game writes it.
    std::vector<uint8_t> Scrambled(std::array<uint8_t, 3> seeds = {0x35, 0x9A, 0x4E}) const;

    // Where each section starts in the plain image: identity, map,
    // interpreter, variables, hero, pictures, variable db, input log, end marker.
    std::vector<size_t> SectionStarts() const;

private:
    std::string title_;
    int16_t version_;
    std::vector<std::vector<uint8_t>> sections_;
    std::vector<uint8_t> trailing_;
};

// Damage: the image cut to `size` bytes, one byte flipped.
std::vector<uint8_t> CutImage(std::vector<uint8_t> image, size_t size);
std::vector<uint8_t> FlipByte(std::vector<uint8_t> image, size_t offset);

}  // namespace vorn::test
