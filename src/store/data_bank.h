// The save operation of the data bank.
#pragma once

#include "store/app_state.h"
#include "store/messages.h"

namespace store {

// When the data-changed flag is raised: adds a backup entry holding the data
// bank as it is now, then rewrites the data bank file. In every case rewrites
// the record-position file. Returns the failures the user must be told of;
// nothing is reported on success.
Messages 保存数据库(const AppState& state);

// "[12]" for index 12.
std::string record_position_text(std::int64_t index);

}  // namespace store
