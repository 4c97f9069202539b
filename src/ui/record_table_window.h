// The records table "记录列表": the location filter's records, one a row,
// sortable by any column; a double-click goes to the record.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <QAbstractTableModel>
#include <QWidget>

#include "calc/json.h"
#include "records/record_table.h"

class QLabel;
class QTableView;

namespace ui {

// The rows are positions in the soil records; a sort orders them through a
// permutation of those positions, and each cell's text is made when it is
// shown (records::table_text), so that a county's 100,000 records open and
// sort at once.
class RecordTableModel final : public QAbstractTableModel {
  public:
    RecordTableModel(const calc::Json& bank, const std::string& crop, QObject* parent);

    // The records shown, in data bank order; the last sort holds for them.
    void set_rows(std::vector<std::size_t> rows);
    // The position in the soil records of the record shown at `row`.
    std::size_t position_at(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

  private:
    void order_rows();

    const calc::Json& bank_;
    std::vector<records::TableColumn> columns_;
    std::vector<std::size_t> rows_;   // data bank order
    std::vector<std::size_t> order_;  // the row shown at each place, as an index into rows_
    int sort_column_ = -1;
    Qt::SortOrder sort_order_ = Qt::AscendingOrder;
};

class RecordTableWindow final : public QWidget {
  public:
    // `go` makes the record at a position of the soil records the main
    // window's current record.
    RecordTableWindow(const calc::Json& bank, const std::string& crop,
                      std::function<void(std::size_t)> go, QWidget* parent);

    // Shows the window with these records (positions in the soil records).
    void open(std::vector<std::size_t> rows);

    QTableView* view() const { return view_; }
    RecordTableModel* model() const { return model_; }

  protected:
    void changeEvent(QEvent* event) override;

  private:
    std::function<void(std::size_t)> go_;
    RecordTableModel* model_ = nullptr;
    QTableView* view_ = nullptr;
    QLabel* count_ = nullptr;
};

}  // namespace ui
