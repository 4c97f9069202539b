// The rows of a reviewed import as a table model: one row per data row of
// the file, its status, its 存疑 mark, whether it is stored, its place, the
// values a re-test changes (old → new) beside the place, its problems, its
// values and, last, the plot fields the file gives (样品编号 … 纬度). Cells are made when the view
// asks, so a file of 100,000 rows opens at once; the rows sort by any column and can be narrowed to
// those with problems.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include <QAbstractTableModel>

#include "records/import_review.h"

namespace ui {

class ImportReviewModel final : public QAbstractTableModel {
  public:
    enum Column { row_column, status_column, suspect_column, accept_column, first_place_column };
    static constexpr int kPlaceColumns = 7;
    // "原值 → 新值", beside the place.
    static constexpr int changes_column = first_place_column + kPlaceColumns;
    static constexpr int problems_column = changes_column + 1;
    static constexpr int first_value_column = problems_column + 1;
    static constexpr int kValueColumns = static_cast<int>(records::kSoilValues.size());
    static constexpr int kColumns = first_value_column + kValueColumns;
    // After them, one column for each plot field the file gives.
    static constexpr int first_plot_column = kColumns;

    // All three must outlive the model; the choices change as the user
    // ticks, the review as the user converts a unit slip. `soil_records` is
    // the list the review matched against.
    ImportReviewModel(records::ImportReview& review, records::ImportChoices& choices,
                      const calc::Json& soil_records, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    // By the column's values: numbers before texts, blank cells last in
    // either order, equal cells in the file's order; a column below 0 gives
    // the file's order back.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Only the 有误 rows and those marked 存疑, or all.
    void show_only_problems(bool only);
    bool only_problems() const { return only_problems_; }
    // Every 复测 row stored as a new record or as an update of its record,
    // also those that become one when a unit slip is converted.
    void choose_for_all(records::RetestChoice choice);
    // Every row marked 存疑 that can be stored, stored or not.
    void accept_all_suspects(bool accept);
    // The values of `review.slips[slip]` converted, or given back
    // (`records::convert_slip`); the rows are shown again as they now are.
    void convert(std::size_t slip, bool on);
    // 经度 and 纬度 exchanged in the rows that read right only so, or given
    // back (`records::swap_coordinates`); the rows are shown again.
    void swap(bool on);
    // The plot field of a column, empty for the others.
    std::string_view plot_field(int column) const;
    // The review row shown in a view row.
    std::size_t review_row(int view_row) const;
    // Rows marked 存疑 that can be stored, and of them those ticked.
    std::size_t acceptable() const;
    std::size_t accepted() const;

  private:
    bool can_accept(std::size_t r) const;
    QString value_cell(std::size_t r, std::size_t v) const;
    QString changes(std::size_t r) const;
    QVariant cell_text(std::size_t r, int column) const;
    QVariant cell_tip(std::size_t r, int column) const;
    QVariant cell_colour(std::size_t r, int column) const;
    // The shown rows: all or only those with problems, in the sort order.
    void arrange();

    records::ImportReview& review_;
    records::ImportChoices& choices_;
    const calc::Json& soil_records_;
    bool only_problems_ = false;
    std::optional<records::RetestChoice> retest_;  // chosen for all
    int sort_column_ = -1;
    Qt::SortOrder sort_order_ = Qt::AscendingOrder;
    std::vector<std::size_t> shown_;             // review rows, in view order
    std::vector<std::string_view> plot_fields_;  // of the plot columns, in order
};

}  // namespace ui
