// Main working window: the fertilizer boxes and their content texts.
#include <QComboBox>
#include <QLineEdit>

#include "calc/catalogue.h"
#include "calc/content_text.h"
#include "calc/numbers.h"
#include "files/files.h"
#include "ui/field_text.h"
#include "ui/main_window.h"
#include "ui/opening.h"

namespace ui {
// Moves fertilizer names and contents between the window's paired fields and the calc functions.
// Slot i of 肥料_, 有效_ and calc::Boxes stands for the same box. A pick of form or content type sets
// the other of the two fields, then runs 肥料选择, which sends out the boxes with the special
// fertilizer list and shows what comes back. A fertilizer picked by hand refreshes just that box
// and raises state_.肥料人工选择标记, which the formula reads later.
calc::Boxes 功能窗体类::read_boxes() const {
    calc::Boxes boxes;
    for (size_t i = 0; i < boxes.size(); ++i) {
        boxes[i].name = text_of(肥料_[i]);
        boxes[i].content = 有效_[i]->text().toStdString();
        for (int k = 0; k < 肥料_[i]->count(); ++k)
            boxes[i].choices.push_back(肥料_[i]->itemText(k).toStdString());
    }
    return boxes;
}

void 功能窗体类::show_box(calc::Box box, const std::string& name, const std::string& content) {
    auto i = static_cast<size_t>(calc::index(box));
    肥料_[i]->setEditText(QString::fromStdString(name));
    有效_[i]->setText(QString::fromStdString(content));
}

void 功能窗体类::show_boxes(const calc::Boxes& boxes) {
    for (size_t i = 0; i < boxes.size(); ++i) {
        auto box = static_cast<calc::Box>(i);
        // The special box keeps its item list, because its text is a joined list of names toggled
        // one by one; only its text and content are replaced.
        if (box != calc::Box::特种肥料) {
            QStringList items;
            for (const auto& c : boxes[i].choices) items << QString::fromStdString(c);
            // Clearing and refilling an editable combo box changes its current item and text, so
            // signals are held back until the list is whole. show_box then sets the final text.
            肥料_[i]->blockSignals(true);
            肥料_[i]->clear();
            肥料_[i]->addItems(items);
            肥料_[i]->blockSignals(false);
        }
        show_box(box, boxes[i].name, boxes[i].content);
    }
}

double 功能窗体类::pH_or_6() const {
    QLineEdit* pH = soil_field("pH");
    // A missing pH field and a text that parse_real gives no value for both end at 6.0, so callers
    // get a number either way.
    auto value = pH ? calc::parse_real(pH->text().toStdString()) : std::nullopt;
    return value.value_or(6.0);
}

void 功能窗体类::肥料选择(const std::string& 肥料形态, const std::string& 养分含量类型, double pH) {
    (void)肥料形态;  // the form does not enter the choice
    auto chosen = calc::肥料选择(state_.data_bank_施肥, 养分含量类型, pH, state_.current_crop,
                                 read_boxes(), state_.特种肥料_list);
    state_.特种肥料_list = chosen.特种肥料_list;
    show_boxes(chosen.boxes);
}

void 功能窗体类::养分含量类型_select() {
    double pH = pH_or_6();
    std::string type = text_of(养分含量_);
    // Anything without "百分比(%)", an empty text included, counts as liquid. Setting the text from
    // code is not a pick in the list, so 肥料形态_select does not run in turn.
    肥料形态_->setEditText(type.find("百分比(%)") != std::string::npos ? QStringLiteral("固态肥")
                                                                       : QStringLiteral("液态肥"));
    肥料选择(text_of(肥料形态_), type, pH);
}

void 功能窗体类::肥料形态_select() {
    double pH = pH_or_6();
    std::string form = text_of(肥料形态_);
    养分含量_->setEditText(form.find("固态肥") != std::string::npos ? QStringLiteral("百分比(%)")
                                                                    : QStringLiteral("克/升"));
    肥料选择(form, text_of(养分含量_), pH);
}

void 功能窗体类::fertilizer_select(calc::Box box) {
    state_.肥料人工选择标记 = 1;
    auto i = static_cast<size_t>(calc::index(box));
    有效_[i]->setText(QString::fromStdString(
        calc::肥料养分_text_get(state_.data_bank_施肥, text_of(肥料_[i]), text_of(养分含量_))));
}

void 功能窗体类::特种肥料_select(const std::string& item) {
    state_.肥料人工选择标记 = 1;
    auto& list = state_.特种肥料_list;
    auto it = std::find(list.begin(), list.end(), item);
    // Picking a listed name again removes it: "硅肥,根瘤菌" becomes "根瘤菌" after a pick of 硅肥. The
    // content shown below is that of the picked item, even when it was just removed.
    if (it == list.end())
        list.push_back(item);
    else
        list.erase(it);
    std::string joined;
    for (const auto& name : list) joined += (joined.empty() ? "" : ",") + name;
    auto i = static_cast<size_t>(calc::index(calc::Box::特种肥料));
    肥料_[i]->setEditText(QString::fromStdString(joined));
    有效_[i]->setText(QString::fromStdString(
        calc::肥料养分_text_get(state_.data_bank_施肥, item, text_of(养分含量_))));
}

void 功能窗体类::content_enter(calc::Box box) {
    auto i = static_cast<size_t>(calc::index(box));
    state_.data_change = 1;
    calc::肥料有效养分_save(state_.data_bank_施肥, text_of(肥料_[i]),
                            有效_[i]->text().toStdString(), text_of(养分含量_));
}

void 功能窗体类::show_fertilizer(const std::string& content) {
    auto file = std::filesystem::path(state_.back_path) / "技术内容.txt";
    // An empty return means the file was written; otherwise nothing is opened.
    std::string err = files::write_file_atomic(file, content);
    if (!err.empty()) {
        services_.dialogs.error("错误",
                                "无法写入文件：\n" + file.string() + "\n" + reason_text(err));
        return;
    }
    open_written(services_.dialogs, services_.opener, file.string(), "技术内容");
}

}  // namespace ui
