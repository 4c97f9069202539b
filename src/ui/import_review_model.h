// The rows of a reviewed import as a table model: one row per data row of
// the file, its status, whether it is stored, how a re-test is stored, its
// place and values (old → new where a re-test changes them) and its
// problems. Cells are made when the view asks, so a file of 100,000 rows
// opens at once.
#pragma once

#include <vector>

#include <QAbstractTableModel>

#include "records/import_review.h"

namespace ui {

class ImportReviewModel final : public QAbstractTableModel {
  public:
    // The columns before the place and the values.
    enum Column {
        row_column,
        status_column,
        accept_column,
        update_column,
        problems_column,
        first_place_column
    };
    static constexpr int kPlaceColumns = 7;
    static constexpr int kValueColumns = static_cast<int>(records::kSoilValues.size());
    static constexpr int kColumns = first_place_column + kPlaceColumns + kValueColumns;

    // All three must outlive the model; the choices change as the user
    // ticks. `soil_records` is the list the review matched against.
    ImportReviewModel(const records::ImportReview& review, records::ImportChoices& choices,
                      const calc::Json& soil_records, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // Only the 有误 and 存疑 rows, or all.
    void show_only_problems(bool only);
    bool only_problems() const { return only_problems_; }
    // Every row with a matched record stored as a new record or as an
    // update of it.
    void choose_for_all(records::RetestChoice choice);
    // Every 存疑 row stored or not.
    void accept_all_suspects(bool accept);
    // The review row shown in a view row.
    std::size_t review_row(int view_row) const;
    // 存疑 rows ticked.
    std::size_t accepted() const;

  private:
    bool can_update(std::size_t r) const;
    QVariant cell_text(std::size_t r, int column) const;
    QVariant cell_tip(std::size_t r, int column) const;
    QVariant cell_colour(std::size_t r, int column) const;

    const records::ImportReview& review_;
    records::ImportChoices& choices_;
    const calc::Json& soil_records_;
    bool only_problems_ = false;
    std::vector<std::size_t> shown_;  // the rows shown when only problems are
};

}  // namespace ui
