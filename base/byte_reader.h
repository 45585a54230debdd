#pragma once
// A cursor over the bytes of one of the program's binary formats (QDO, QDL):
// little-endian, no alignment. Every read checks the remaining length first;
// a read that does not fit leaves its output untouched, does not move and
// reports false, so no read ever passes the end.

#include <cstddef>
#include <cstdint>

namespace vorpel {

class ByteReader {
  public:
    // bytes[0..length) is read; bytes may be null when length is 0.
    ByteReader(const uint8_t* bytes, size_t length) : bytes_(bytes), length_(length) {}

    bool has(size_t count) const { return count <= remaining(); }
    size_t remaining() const { return length_ - position_; }
    // Bytes read so far.
    size_t position() const { return position_; }
    const uint8_t* current() const { return bytes_ + position_; }

    // Moves past count bytes, or to the end when fewer remain.
    void skip(size_t count) { position_ += count < remaining() ? count : remaining(); }

    // Points out at the next count bytes and moves past them.
    bool take(size_t count, const uint8_t*& out) {
        if (!has(count)) return false;
        out = current();
        position_ += count;
        return true;
    }

    bool u8(uint8_t& value) {
        if (!has(1)) return false;
        value = bytes_[position_++];
        return true;
    }

    bool u16(uint16_t& value) {
        if (!has(2)) return false;
        value = static_cast<uint16_t>(bytes_[position_] | (bytes_[position_ + 1] << 8));
        position_ += 2;
        return true;
    }

  private:
    const uint8_t* bytes_;
    size_t length_;
    size_t position_ = 0;
};

}  // namespace vorpel
