// The window "导入核对": what an import would store, shown before anything
// is: how the file was read, the count of each status, and a row for every
// data row of the file, in which the user ticks the 存疑 rows to store and
// chooses for each re-test whether it is added or updates its record.
#pragma once

#include <QDialog>

#include "records/import_review.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTableView;

namespace ui {

class ImportReviewModel;

class ImportReviewWindow final : public QDialog {
  public:
    // `review`, `choices` and `soil_records` must outlive the window.
    ImportReviewWindow(const records::ImportReview& review, records::ImportChoices& choices,
                       const calc::Json& soil_records, const QString& file_name,
                       QWidget* parent = nullptr);

    ImportReviewModel& model() { return *model_; }
    QTableView& table() { return *table_; }
    QCheckBox& only_problems() { return *only_problems_; }
    QPushButton& import_button() { return *import_; }
    QPushButton& cancel_button() { return *cancel_; }
    QPushButton& all_added() { return *all_added_; }
    QPushButton& all_updated() { return *all_updated_; }
    QPushButton& all_suspects() { return *all_suspects_; }
    // The texts above the rows, as shown.
    QString warnings_text() const;
    QString reading_text() const;
    QString counts_text() const;

  private:
    void show_counts();

    const records::ImportReview& review_;
    ImportReviewModel* model_;
    QTableView* table_;
    QLabel* warnings_;
    QLabel* reading_;
    QLabel* counts_;
    QCheckBox* only_problems_;
    QPushButton* all_added_;
    QPushButton* all_updated_;
    QPushButton* all_suspects_;
    QPushButton* import_;
    QPushButton* cancel_;
};

// The lines that say how the file was read: the place's and the values'
// columns, the fields not found and the columns not used.
QString reading_lines(const records::ReadSummary& summary);

}  // namespace ui
