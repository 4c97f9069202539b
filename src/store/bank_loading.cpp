#include "store/bank_loading.h"

#include <chrono>
#include <system_error>
#include <utility>

namespace store {

BankLoading::BankLoading(const AppState& state, std::function<void()> done) {
    auto read = [files = bank_files(state), done = std::move(done)] {
        // Told when the reading ends, whether it gave a data bank or threw.
        struct Tell {
            const std::function<void()>& done;
            ~Tell() {
                if (done) done();
            }
        } tell{done};
        return read_data_bank(files);
    };
    try {
        reading_ = std::async(std::launch::async, read);
    } catch (const std::system_error&) {
        // No thread to be had: the data bank is read when it is first needed.
        reading_ = std::async(std::launch::deferred, read);
    }
}

bool BankLoading::ready() const {
    return !reading_.valid() ||
           reading_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

Messages BankLoading::finish(AppState& state) {
    if (!reading_.valid()) return {};
    return take_data_bank(state, reading_.get());
}

}  // namespace store
