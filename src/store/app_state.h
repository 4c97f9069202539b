// The program-wide values, created once at start-up and shared by reference
// with every window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "calc/json.h"

namespace store {

using calc::Json;

// Field names of a soil record, in stored order.
const std::vector<std::string>& soil_record_fields();

// The grade each plot got in the last regional run of this run of the
// program, by which the map can colour the plots.
struct RegionalMarks {
    std::vector<std::string> grades;  // the grades' texts ("15-10-20"), in the run's order
    struct Plot {
        std::size_t position = 0;  // in the soil records, when the run was made
        std::string place;         // the record's place then (calc::location_key)
        std::size_t grade = 0;     // in `grades`
    };
    std::vector<Plot> plots;  // the plots a grade served, in the run's order
};

class FolderLock;  // store/folder_lock.h
class SaveCache;   // store/data_bank.h

struct AppState {
    std::string current_crop = "花生";
    std::string current_肥料形态 = "固态肥";
    std::vector<std::string> 位置 = {"省", "市", "县", "乡", "村", "屯", "地块"};
    std::string app_name;  // "{crop}Ardavel"
    std::string version_number = "V4.0";
    std::string app_abbr;  // "{crop}Simbrel"

    std::string back_path_default;  // the program folder
    std::string back_file_path;     // the data-folder pointer file
    std::string back_path;          // the data folder in use
    std::vector<std::string> para_name;
    std::string data_path_施肥;      // the data bank file
    std::string data_path_施肥_pre;  // the seed file
    std::string record_path;         // the record-position file
    std::string install_path;        // the installation folder

    Json data_bank_施肥 = Json::object();
    // The data-changed flag: 1 while the data bank holds a change that no
    // save has written yet; raised by every change, lowered by the save that
    // writes it (store/data_bank.h).
    int data_change = 0;
    std::string window_state = "normal";
    std::vector<std::string> 特种肥料_list;
    int 肥料人工选择标记 = 0;
    // The current record index; every window reads and writes this one cell.
    std::int64_t current_record_index = 0;
    // The harvest price (元 per kg) last given for the field trials, offered
    // again for the rest of the run.
    double trials_harvest_price = 7.0;
    // Whether the last batch or regional run also wrote every card into one
    // document to print, ticked again for the rest of the run.
    bool cards_file = false;
    // The last regional run's grades, none before the first one.
    std::optional<RegionalMarks> last_regional;

    // The lock of the data folder, held for the run (store/folder_lock.h).
    std::shared_ptr<FolderLock> data_folder_lock;
    // Why nothing is written to the data folder in this run (another program
    // uses it, or its data bank file could not be examined); empty when the
    // saves may write.
    std::string write_refused;
    // The file form of the data bank as last saved, piece by piece, so that
    // a save serialises only what changed (store/data_bank.h).
    std::shared_ptr<SaveCache> save_cache;
};

// Paths of the other files of the data folder.
std::string backup_path(const AppState& state);

// The names of the files that the program writes in the data folder.
std::vector<std::string> data_folder_file_names();

}  // namespace store
