// Raw deflate (RFC 1951) for the zip archives the writers make, and the
// CRC-32 of their entries, by libdeflate. libdeflate deflates whole
// buffers only; a part too large to hold is deflated a chunk at a time, each
// chunk's stream made non-final (deflate_join.h) so that they follow one
// another in the entry. zlib's streaming deflate stands in for a chunk whose
// stream could not be read back, and joins CRC-32 values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <string_view>

namespace formats::deflate {

// libdeflate's level for the parts held whole: the packages come out the
// size zlib's default level made them or smaller (level 6 leaves a long
// document of repeated cards a tenth larger), in less time.
inline constexpr int kWholeLevel = 7;
// The level of a sheet's rows deflated in chunks: 3 % smaller than zlib's
// default level and nearly three times as fast on an export's sheet (level
// 4 is 13 % larger).
inline constexpr int kSheetLevel = 5;
// A part up to this size is held and deflated whole; beyond it, in chunks
// of this size.
inline constexpr std::size_t kHoldMost = std::size_t{1} << 20;

// `data` deflated whole by libdeflate at `level`, one compressor of each
// level kept by each thread. Throws std::runtime_error when it cannot be
// done.
std::string whole(std::string_view data, int level = kWholeLevel);
// The same, ending on a byte boundary without a final block, so that
// another stream may follow it in the same entry.
std::string non_final(std::string_view data, int level);

// The CRC-32 of `data` following `crc` (0 to start), by libdeflate.
std::uint32_t crc32(std::uint32_t crc, std::string_view data);
// The CRC-32 of A followed by B from those of A and B and the length of B.
std::uint32_t crc32_combine(std::uint32_t a, std::uint32_t b, std::size_t length_b);

// zlib's raw deflate at zlib's default level, fed a piece at a time; what
// it makes is appended to `out` of each call. Throws std::runtime_error
// when zlib fails.
class Stream {
  public:
    Stream();
    ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    void add(std::string_view data, std::string& out);
    // Ends what was given on a byte boundary without a final block, so that
    // another deflate stream may follow it in the same entry.
    void sync(std::string& out);

  private:
    void run(std::string_view data, int flush, std::string& out);
    struct State;
    State* state_;
};

// One part's bytes deflated as they come: held while they fit kHoldMost,
// then deflated at `level` a chunk of kHoldMost at a time, on as many
// threads as the process may use cores (at most kThreadsMost), the chunks
// spilled in their order. `spill` is given the packed bytes of a part
// deflated in chunks as they are made (for example to a file), on the
// caller's thread, so that neither form is held whole.
class Packer {
  public:
    using Spill = std::function<void(std::string_view)>;
    static constexpr unsigned kThreadsMost = 8;
    Packer(Spill spill, int level);
    ~Packer();
    Packer(const Packer&) = delete;
    Packer& operator=(const Packer&) = delete;

    void add(std::string_view data);
    // True once the bytes no longer fit and went in chunks.
    bool streaming() const { return streaming_; }
    // The bytes held (when not streaming), or the last chunk's so far.
    const std::string& held() const { return held_; }
    // Ends a part deflated in chunks (with a final block when `last`, else
    // on a byte boundary) and spills the rest.
    void end_stream(bool last);

    std::size_t size() const { return size_; }
    std::uint32_t crc() const { return crc_; }

  private:
    void pass_chunk();
    void spill_done(std::size_t keep);

    Spill spill_;
    int level_;
    unsigned threads_;
    std::string held_;
    std::deque<std::future<std::string>> deflating_;  // chunks on other threads, in order
    bool streaming_ = false;
    std::size_t size_ = 0;
    std::uint32_t crc_ = 0;
};

}  // namespace formats::deflate
