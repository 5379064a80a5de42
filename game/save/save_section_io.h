// One description of a section's field order serves its writer and its
// reader: a visitor walks the fields with either of these two.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "game/data/data_file.h"
#include "game/data/record_io.h"

namespace vorn::save_io {

// Out and In must agree call for call on the width of a field: one written as four bytes and read
// as two would shift everything after it.
struct Out {
    static constexpr bool kReading = false;
    RecordWriter& w;
    // Writing takes every Has branch and no Older branch, so a new save gets the newest layout,
    // without the fields later versions dropped.
    bool Has(int16_t /*fromVersion*/) const { return true; }
    bool Older(int16_t /*version*/) const { return false; }
    void I32(int32_t v) { w.WriteInt32(v); }
    void I16(int16_t v) { w.WriteInt16(v); }
    void U8(uint8_t v) { w.WriteUint8(v); }
    void F32(float v) {
        // The float goes out as its bit pattern: 1.5f is stored as 0x3FC00000, not rounded to an
        // integer.
        uint32_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        w.WriteInt32(static_cast<int32_t>(bits));
    }
    void Str16(const std::string& s) { w.WriteString16(s); }
    void Str32(const std::string& s) { w.WriteString32(s); }
    void Reserved32() { w.WriteInt32(0); }
    void Reserved8() { w.WriteUint8(0); }
    template <typename T, typename Each>
    void List(const std::vector<T>& list, size_t /*minBytes*/, Each each) {
        w.WriteCount<int32_t>(list.size());
        for (const T& item : list) each(item);
    }
    bool Ok() const { return true; }
};

struct In {
    static constexpr bool kReading = true;
    SaveStreamCursor& c;
    bool bad = false;  // a count the bytes left cannot hold
    bool Has(int16_t fromVersion) const { return c.identityVersion >= fromVersion; }
    // The bound is inclusive: Older(96) holds for version 96 and not for 97.
    bool Older(int16_t version) const { return c.identityVersion <= version; }
    void I32(int32_t& v) { c.ReadInt32(v); }
    void I16(int16_t& v) { c.ReadInt16(v); }
    void U8(uint8_t& v) { c.ReadUint8(v); }
    void F32(float& v) {
        int32_t bits = 0;
        if (c.ReadInt32(bits)) std::memcpy(&v, &bits, sizeof v);
    }
    void Str16(std::string& s) { c.ReadString16(s); }
    void Str32(std::string& s) { c.ReadString32(s); }
    void Reserved32() {
        int32_t ignored = 0;
        c.ReadInt32(ignored);
    }
    void Reserved8() {
        uint8_t ignored = 0;
        c.ReadUint8(ignored);
    }
    template <typename T, typename Each>
    void List(std::vector<T>& list, size_t minBytes, Each each) {
        int32_t n = 0;
        if (!c.ReadInt32(n)) return;
        // Checked before the list is sized, so a damaged count, say 1000000 with 20 bytes left,
        // allocates nothing and the list keeps its old items.
        if (!c.FitsCount(n, minBytes)) {
            bad = true;
            return;
        }
        list.assign(static_cast<size_t>(n), T{});
        for (T& item : list) each(item);
    }
    // The field methods return nothing, so a visitor runs to its end and has to ask here before
    // its values are used.
    bool Ok() const { return !bad && !c.failed(); }
};

}  // namespace vorn::save_io
