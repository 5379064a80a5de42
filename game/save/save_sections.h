// The sections of a save image that this folder writes and reads itself:
// the main interpreter's values, the pictures, the variable database and the
// input log. Readers are bounded: each returns false at its first failed read
// (the cursor then shows the overrun) or at a count the bytes left cannot hold.
#pragma once

#include <cstdint>

#include "game/core/input_log.h"
#include "game/core/main_interpreter.h"
#include "game/data/data_file.h"
#include "game/data/database.h"
#include "game/data/record_io.h"
#include "game/presentation/picture_list.h"

namespace vorn {

inline constexpr int16_t kSaveFormatVersion = 107;
inline constexpr int16_t kOldestSaveVersion = 96;
inline constexpr uint8_t kSaveMarker = 25;
inline constexpr uint8_t kVariableDbSectionMarker = 111;
inline constexpr uint8_t kInputLogSectionMarker = 1;
inline constexpr int kSavedPictureEffectValues = 18;

void WriteMainInterpreterState(RecordWriter& writer, const MainInterpreterValues& state);
// Fields the save's version lacks keep the values they have.
bool ReadMainInterpreterState(SaveStreamCursor& cursor, MainInterpreterValues& state);

void WritePicture(RecordWriter& writer, const Picture& picture);
void WritePictureList(RecordWriter& writer, const PictureList& list);
// With reloadImages the pictures get their images (or text layout) again.
bool ReadPicture(SaveStreamCursor& cursor, Picture& picture, bool reloadImage);
bool ReadPictureList(SaveStreamCursor& cursor, PictureList& list, bool reloadImages);

// Read back by Database::RestoreVariableDb.
void WriteVariableDbSection(RecordWriter& writer, const Database& database);

void WriteInputLog(RecordWriter& writer, const InputLog& log);
bool ReadInputLog(SaveStreamCursor& cursor, InputLog& log);

}  // namespace vorn
