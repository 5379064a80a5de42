// A file name in the map's save sections: a length that counts the NUL,
// then the bytes and the NUL. A name is its bytes up to the first NUL, at
// most 259 of them: the reader takes no longer one and the writer refuses it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <type_traits>

#include "game/data/data_file.h"

namespace vorn {

inline constexpr int kMaxSavedNameLength = 260;

template <typename Length>
void WriteSavedName(RecordWriter& writer, const std::string& text) {
    static_assert(std::is_same_v<Length, int16_t> || std::is_same_v<Length, int32_t>);
    const std::string name = text.substr(0, text.find('\0'));
    if (name.size() > size_t(kMaxSavedNameLength - 1)) {
        writer.Refuse();
        return;
    }
    if constexpr (std::is_same_v<Length, int16_t>)
        writer.WriteInt16(int16_t(name.size() + 1));
    else
        writer.WriteInt32(int32_t(name.size() + 1));
    writer.WriteBytes(name.data(), name.size());
    writer.WriteUint8(0);
}

// A length below `shortest` or above the limit, or a name that fills the
// field without its NUL, marks the cursor failed.
template <typename Length>
bool ReadSavedName(SaveStreamCursor& cursor, std::string& out, Length shortest) {
    static_assert(std::is_same_v<Length, int16_t> || std::is_same_v<Length, int32_t>);
    Length length = 0;
    bool read = false;
    if constexpr (std::is_same_v<Length, int16_t>)
        read = cursor.ReadInt16(length);
    else
        read = cursor.ReadInt32(length);
    if (!read) return false;
    if (length < shortest || length > kMaxSavedNameLength) {
        cursor.MarkFailed();
        return false;
    }
    std::string bytes(size_t(length), '\0');
    if (!cursor.ReadBytes(bytes.data(), bytes.size())) return false;
    const size_t nul = bytes.find('\0');
    if (nul == std::string::npos && bytes.size() >= size_t(kMaxSavedNameLength)) {
        cursor.MarkFailed();
        return false;
    }
    out = bytes.substr(0, nul);
    return true;
}

}  // namespace vorn
