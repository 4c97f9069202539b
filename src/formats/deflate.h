// Raw deflate (RFC 1951) for the zip archives the writers make, and the
// CRC-32 of their entries. A part held whole is deflated by libdeflate; a
// part too large to hold is deflated as its bytes come by zlib's streaming
// deflate (libdeflate has no streaming interface, and its separate outputs
// cannot be joined: each ends in a final block).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace formats::deflate {

// libdeflate's level for the parts held whole: the packages come out the
// size zlib's default level made them or smaller (level 6 leaves a long
// document of repeated cards a tenth larger), in less time.
inline constexpr int kWholeLevel = 7;
// zlib's level for a part deflated as it comes: within a percent of the
// size of zlib's default level, in two thirds of its time.
inline constexpr int kStreamLevel = 5;
// A part up to this size is held and deflated whole; beyond it, streamed.
inline constexpr std::size_t kHoldMost = std::size_t{1} << 20;

// `data` deflated whole by libdeflate at kWholeLevel, one compressor kept
// by each thread. Throws std::runtime_error when it cannot be done.
std::string whole(std::string_view data);

// The CRC-32 of `data` following `crc` (0 to start), by libdeflate.
std::uint32_t crc32(std::uint32_t crc, std::string_view data);
// The CRC-32 of A followed by B from those of A and B and the length of B.
std::uint32_t crc32_combine(std::uint32_t a, std::uint32_t b, std::size_t length_b);

// zlib's raw deflate at kStreamLevel, fed a piece at a time; what it makes
// is appended to `out` of each call. Throws std::runtime_error when zlib
// fails.
class Stream {
  public:
    Stream();
    ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    void add(std::string_view data, std::string& out);
    // Ends the stream with a final block.
    void finish(std::string& out);
    // Ends what was given on a byte boundary without a final block, so that
    // another deflate stream may follow it in the same entry.
    void sync(std::string& out);

  private:
    void run(std::string_view data, int flush, std::string& out);
    struct State;
    State* state_;
};

// One part's bytes deflated as they come: held while they fit kHoldMost,
// then streamed. `spill` is given the packed bytes of a streamed part as
// they are made (for example to a file), so that neither form is held
// whole.
class Packer {
  public:
    using Spill = std::function<void(std::string_view)>;
    explicit Packer(Spill spill) : spill_(std::move(spill)) {}

    void add(std::string_view data);
    // True once the bytes no longer fit and went to the stream.
    bool streaming() const { return stream_ != nullptr; }
    // The bytes held (when not streaming).
    const std::string& held() const { return held_; }
    // Ends a streamed part (a final block when `last`, else a byte boundary)
    // and spills the rest.
    void end_stream(bool last);

    std::size_t size() const { return size_; }
    std::uint32_t crc() const { return crc_; }

  private:
    Spill spill_;
    std::string held_;
    std::string packed_;
    std::unique_ptr<Stream> stream_;
    std::size_t size_ = 0;
    std::uint32_t crc_ = 0;
};

}  // namespace formats::deflate
