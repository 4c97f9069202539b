// The data bank read on a thread of its own, so that the start window opens
// and answers while a large data bank is read.
#pragma once

#include <functional>
#include <future>

#include "store/app_state.h"
#include "store/messages.h"
#include "store/startup.h"

namespace store {

class BankLoading {
  public:
    // Starts reading the data bank files that start-up named in `state`
    // (store::start_without_data_bank). `done`, when given, is called on the
    // reading thread once the reading has ended. Destroying it waits for
    // that end.
    BankLoading(const AppState& state, std::function<void()> done);

    // True once the reading has ended.
    bool ready() const;
    // Waits for the reading to end, puts the data bank into `state` and
    // returns what the user must be told (store::take_data_bank). Once only.
    Messages finish(AppState& state);

  private:
    std::future<LoadedBank> reading_;
};

}  // namespace store
