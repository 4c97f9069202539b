#include "formats/deflate.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <stdexcept>

namespace formats::deflate {

namespace {

// A libdeflate compressor kept by each thread: making one takes longer
// than deflating a small part.
class Compressor {
  public:
    Compressor() : compressor_(libdeflate_alloc_compressor(kWholeLevel)) {}
    ~Compressor() {
        if (compressor_) libdeflate_free_compressor(compressor_);
    }
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;

    std::string deflate(std::string_view data) {
        if (!compressor_) throw std::runtime_error("zip: cannot deflate a part");
        std::string out(libdeflate_deflate_compress_bound(compressor_, data.size()), '\0');
        const std::size_t made = libdeflate_deflate_compress(compressor_, data.data(), data.size(),
                                                             out.data(), out.size());
        if (made == 0) throw std::runtime_error("zip: cannot deflate a part");
        out.resize(made);
        return out;
    }

  private:
    libdeflate_compressor* compressor_;
};

}  // namespace

std::string whole(std::string_view data) {
    thread_local Compressor compressor;
    return compressor.deflate(data);
}

std::uint32_t crc32(std::uint32_t crc, std::string_view data) {
    return libdeflate_crc32(crc, data.data(), data.size());
}

std::uint32_t crc32_combine(std::uint32_t a, std::uint32_t b, std::size_t length_b) {
    return static_cast<std::uint32_t>(::crc32_combine(a, b, static_cast<z_off_t>(length_b)));
}

struct Stream::State {
    z_stream z{};
    bool ready = false;
    std::string buffer = std::string(std::size_t{1} << 17, '\0');  // zlib's output, then `out`
};

Stream::Stream() : state_(new State) {
    state_->ready =
        deflateInit2(&state_->z, kStreamLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
}

Stream::~Stream() {
    if (state_->ready) deflateEnd(&state_->z);
    delete state_;
}

void Stream::add(std::string_view data, std::string& out) {
    run(data, Z_NO_FLUSH, out);
}

void Stream::finish(std::string& out) {
    run({}, Z_FINISH, out);
}

void Stream::sync(std::string& out) {
    run({}, Z_SYNC_FLUSH, out);
}

void Stream::run(std::string_view data, int flush, std::string& out) {
    if (!state_->ready) throw std::runtime_error("zip: cannot deflate a part");
    z_stream& z = state_->z;
    std::string& buffer = state_->buffer;
    // zlib's counts are 32-bit: a long piece goes in a gigabyte at a time.
    constexpr std::size_t kAtOnce = std::size_t{1} << 30;
    do {
        const std::size_t piece = std::min(data.size(), kAtOnce);
        // zlib's interface takes no const; it only reads the input.
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
        z.avail_in = static_cast<uInt>(piece);
        data.remove_prefix(piece);
        const int now = data.empty() ? flush : Z_NO_FLUSH;
        int status = Z_OK;
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer.data());
            z.avail_out = static_cast<uInt>(buffer.size());
            status = ::deflate(&z, now);
            if (status == Z_STREAM_ERROR) throw std::runtime_error("zip: cannot deflate a part");
            out.append(buffer.data(), buffer.size() - z.avail_out);
        } while (z.avail_in > 0 || z.avail_out == 0 || (now == Z_FINISH && status != Z_STREAM_END));
    } while (!data.empty());
}

void Packer::add(std::string_view data) {
    size_ += data.size();
    crc_ = crc32(crc_, data);
    if (!stream_) {
        if (held_.size() + data.size() <= kHoldMost) {
            held_.append(data);
            return;
        }
        stream_ = std::make_unique<Stream>();
        stream_->add(held_, packed_);
        held_.clear();
        held_.shrink_to_fit();
    }
    stream_->add(data, packed_);
    if (packed_.size() >= (std::size_t{1} << 16)) {
        spill_(packed_);
        packed_.clear();
    }
}

void Packer::end_stream(bool last) {
    if (!stream_) return;
    if (last)
        stream_->finish(packed_);
    else
        stream_->sync(packed_);
    if (!packed_.empty()) spill_(packed_);
    packed_.clear();
    stream_.reset();
}

}  // namespace formats::deflate
