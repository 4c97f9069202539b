// The pieces of the import shared by its readers: a table's row made into a
// soil record by the columns of the column-name row, and a sheet's records
// made as its cells are unpacked.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "formats/table.h"
#include "records/soil_import.h"

namespace records::import {

// The columns of a column-name row: for each of the 26 soil record fields
// the first column, from the left, whose name contains it, and the plot's
// columns.
class RecordMaker {
  public:
    // Throws formats::Failure when a column name is not a text. Notes the
    // columns in `read` unless it is null.
    RecordMaker(const formats::Row& header, ImportOutcome* read);
    // The record of a later row, whose cells it may take. Throws
    // formats::Failure when a mapped column lies beyond the end of the row.
    calc::Json make(formats::Row& row) const;
    // The same into `into`; a record of this column-name row keeps its keys.
    void make(formats::Row& row, calc::Json& into) const;

  private:
    std::size_t plot_count() const;

    std::vector<std::ptrdiff_t> column_;
    // For each column the last field it gives: a column that gives more
    // than one field (a column 氮磷 gives both) is copied for the others.
    std::vector<std::size_t> last_field_;
    PlotColumns plot_;
};

// A sheet gave its cells out of order, or one cell twice: its records are
// made again from the whole table.
struct Unordered {};

// The records of a ".xlsx" file, as table_records makes them from the
// whole table, handed to `sink` as the sheet is read; their row numbers in
// `read.rows`. Throws formats::Failure as read_xlsx and table_records
// would, once the sheet has been read to its end, and Unordered.
void stream_xlsx_records(const std::string& path, const formats::Progress& progress,
                         ImportOutcome& read, const RecordSink& sink);

}  // namespace records::import
