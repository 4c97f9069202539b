// A ".xlsx" sheet's records made as its cells are unpacked: each row becomes
// a record once it has ended, and nothing of the table is held.
//
// The records are those of the whole table (table_records): the column-name
// row is the first row whose cells are all filled from column A to the last
// column the sheet uses anywhere. Until the sheet has ended that column is
// the last one seen so far, so a later row that reaches beyond the
// column-name row makes it an ordinary row: the records made so far are
// dropped and the column-name row is looked for again from that row on (no
// earlier row can be it: each lacks a cell there).
#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "records/import_rows.h"

namespace records::import {

namespace {

using namespace formats;
using calc::Json;

namespace reason {
using namespace formats::reason;
using namespace import_reason;
}  // namespace reason

class SheetRecords final : public CellSink {
  public:
    SheetRecords(ImportOutcome& read, const RecordSink& sink) : read_(read), sink_(sink) {}

    void put(std::size_t row, std::size_t column, Json value) override {
        // The limits of formats::Grid, with the same reasons: a place
        // outside the sheet (a row or column 0 from a broken reference) and
        // too many values.
        if (row == 0 || column == 0 || row > UINT32_MAX || column > UINT32_MAX)
            throw Failure(reason::sheet_too_large(row, column));
        if (values_ >= limit::kCells) throw Failure(reason::too_many_values());
        ++values_;
        if (row != row_) {
            if (row < row_) throw Unordered{};
            end_row();
            row_ = row;
        } else if (column <= last_column_) {
            throw Unordered{};
        }
        last_column_ = column;
        cells_.emplace_back(column, std::move(value));
    }

    void end() override {
        end_row();
        // The used area, as formats::Grid::finish refuses it.
        if (row_ > 0 && width_ > limit::kCells / row_)
            throw Failure(reason::sheet_too_large(row_, width_));
        if (!header_) throw Failure(values_ == 0 ? reason::empty : reason::no_header);
        if (!failure_.empty()) throw Failure(failure_);
    }

  private:
    void end_row() {
        if (cells_.empty()) return;
        width_ = std::max(width_, last_column_);
        if (header_ && last_column_ > header_width_) {
            header_ = false;
            maker_.reset();
            record_ = Json();
            failure_.clear();
            read_.rows.clear();
            sink_.restart();
        }
        if (!header_)
            take_header();
        else if (maker_)
            take_row();
        cells_.clear();
        last_column_ = 0;
    }

    // The row is the column-name row if it fills every column so far.
    void take_header() {
        if (cells_.size() != width_) return;
        if (std::any_of(cells_.begin(), cells_.end(),
                        [](const auto& cell) { return is_empty_cell(cell.second); }))
            return;
        header_ = true;
        header_width_ = width_;
        Row header;
        header.reserve(cells_.size());
        for (auto& cell : cells_) header.push_back(std::move(cell.second));
        plot_ = find_plot_columns(header);
        for (Json& name : header) read_number(name);
        try {
            maker_.emplace(header, &read_);
        } catch (const Failure& failure) {
            // Told once the sheet has been read, as the whole table tells it.
            failure_ = failure.what();
        }
    }

    void take_row() {
        if (std::all_of(cells_.begin(), cells_.end(),
                        [](const auto& cell) { return is_empty_cell(cell.second); }))
            return;
        Row& row = row_cells_;  // kept from row to row: no allocation
        row.assign(header_width_, Json());
        for (auto& cell : cells_) row[cell.first - 1] = std::move(cell.second);
        for (std::size_t c = 0; c < row.size(); ++c) {
            Json& cell = row[c];
            if (!plot_.gives_text(c)) read_number(cell);
            if (cell.is_null()) cell = "";
        }
        read_.rows.push_back(row_);
        maker_->make(row, record_);
        sink_.add(record_);
    }

    ImportOutcome& read_;
    const RecordSink& sink_;
    std::size_t values_ = 0;
    // The row being read (the last one the sheet gave), its cells so far.
    std::size_t row_ = 0;
    std::size_t last_column_ = 0;
    std::vector<std::pair<std::size_t, Json>> cells_;
    Row row_cells_;  // the row as a record is made of it
    Json record_;    // the record, unless the sink took it
    // The last column used by the rows that have ended.
    std::size_t width_ = 0;
    // The column-name row, once a row fills every column so far.
    bool header_ = false;
    std::size_t header_width_ = 0;
    PlotColumns plot_;
    std::optional<RecordMaker> maker_;
    std::string failure_;  // why the column-name row gives no records
};

}  // namespace

void stream_xlsx_records(const std::string& path, const formats::Progress& progress,
                         ImportOutcome& read, const RecordSink& sink) {
    SheetRecords records(read, sink);
    formats::read_xlsx_cells(path, progress, records);
}

}  // namespace records::import
