// The window "导入核对": what an import would store, shown before anything
// is: how the file was read, the count of each status and of the rows
// marked 存疑, and a row for every data row of the file, sorted by any
// column's header. The user ticks the rows marked 存疑 to store, chooses
// once whether the re-tests are added or update their records, converts
// the columns whose values read as a unit slip, and exchanges the
// coordinates that read right only swapped.
#pragma once

#include <vector>

#include <QDialog>

#include "records/import_review.h"

class QBoxLayout;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableView;

namespace ui {

class ImportReviewModel;

class ImportReviewWindow final : public QDialog {
  public:
    // `review`, `choices` and `soil_records` must outlive the window; the
    // review changes when a unit slip is converted.
    ImportReviewWindow(records::ImportReview& review, records::ImportChoices& choices,
                       const calc::Json& soil_records, const QString& file_name,
                       QWidget* parent = nullptr);

    static constexpr int kMinimumWidth = 800;
    static constexpr int kMinimumHeight = 560;

    ImportReviewModel& model() { return *model_; }
    QTableView& table() { return *table_; }
    QCheckBox& only_problems() { return *only_problems_; }
    QPushButton& import_button() { return *import_; }
    QPushButton& cancel_button() { return *cancel_; }
    // "复测行：" "新增一条" / "更新原记录".
    QLabel& retest_label() { return *retest_label_; }
    QRadioButton& retest_added() { return *retest_added_; }
    QRadioButton& retest_updated() { return *retest_updated_; }
    QPushButton& all_suspects() { return *all_suspects_; }
    // One checkable button per slip column, in the order of `review.slips`:
    // pressed, the column's values are converted.
    const std::vector<QPushButton*>& conversions() const { return conversions_; }
    // Checkable, when some rows read right only with 经度 and 纬度 exchanged:
    // pressed, they are exchanged; null otherwise.
    QPushButton* swap_button() { return swap_; }
    // The texts above the rows, as shown.
    QString warnings_text() const;
    QString reading_text() const;
    QString counts_text() const;

  private:
    void show_counts();

    void add_reading(QBoxLayout* layout, const QString& file_name);
    void add_tools(QBoxLayout* layout);
    void add_conversions(QBoxLayout* layout);
    void add_table(QBoxLayout* layout);

    const records::ImportReview& review_;
    ImportReviewModel* model_;
    QTableView* table_;
    QLabel* warnings_;
    QLabel* reading_;
    QLabel* counts_;
    QCheckBox* only_problems_;
    QLabel* retest_label_;
    QRadioButton* retest_added_;
    QRadioButton* retest_updated_;
    QPushButton* all_suspects_;
    std::vector<QPushButton*> conversions_;
    QPushButton* swap_ = nullptr;
    QPushButton* import_;
    QPushButton* cancel_;
};

// The lines that say how the file was read: the place's and the values'
// columns, the fields not found and the columns not used.
QString reading_lines(const records::ReadSummary& summary);

}  // namespace ui
