// One writer at a time: the lock of the data folder.
#pragma once

#include "store/app_state.h"
#include "store/messages.h"

namespace store {

// The lock file in the data folder.
inline constexpr const char* kLockFileName = "data_bank_施肥.lock";

// Takes the lock of the data folder `state.back_path` for the rest of the
// run, giving up the one held before (after a change of the data folder). A
// lock left by a program that has ended on this computer is taken over. When
// another running program holds it, the data folder is not written during
// this run (`state.write_refused`) and the message says who holds it.
Messages lock_data_folder(AppState& state);

}  // namespace store
