// The find box "查找" of the main window: a text of the place, the sample
// number or the farmer, the records it finds as a list, and Enter to go to
// one of them.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include <QAbstractListModel>
#include <QWidget>

#include "calc/json.h"
#include "records/record_search.h"

class QKeyEvent;
class QLabel;
class QLineEdit;
class QListView;

namespace ui {

// The hits of a find as a list, each row's text made when it is shown
// (records::hit_text).
class HitList final : public QAbstractListModel {
  public:
    HitList(const calc::Json& bank, QObject* parent);
    void set_hits(std::vector<std::size_t> hits);
    const std::vector<std::size_t>& hits() const { return hits_; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

  private:
    const calc::Json& bank_;
    std::vector<std::size_t> hits_;  // positions in the soil records
};

class FindWindow final : public QWidget {
  public:
    // `go` makes the record at a position of the soil records the main
    // window's current record.
    FindWindow(const calc::Json& bank, std::function<void(std::size_t)> go, QWidget* parent);

    // Shows the window with its text selected, the hits found anew (the
    // records may have changed since it was last used).
    void open();
    // Goes to the hit chosen in the list, or the first one when none is.
    void go_to_chosen();

    QLineEdit* text_field() const { return text_; }
    QListView* hit_view() const { return view_; }
    QLabel* count_label() const { return count_; }
    const std::vector<std::size_t>& hits() const { return model_->hits(); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    // The records made ready for finding once, not at every key: again when
    // the window is opened or the user comes back to it.
    void read_records();
    void find();

    const calc::Json& bank_;
    std::optional<records::RecordFinder> finder_;
    std::function<void(std::size_t)> go_;
    QLineEdit* text_ = nullptr;
    QListView* view_ = nullptr;
    QLabel* count_ = nullptr;
    HitList* model_ = nullptr;
    bool placed_ = false;
};

}  // namespace ui
