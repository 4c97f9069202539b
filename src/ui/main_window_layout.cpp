// Main working window: building the fields and the focus order.
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "records/soil_fields.h"
#include "records/soil_records.h"
#include "ui/look.h"
#include "ui/main_window.h"

namespace ui {
namespace {

// Builds the working window from top to bottom and fits its fonts to its width. The constructor
// runs 创建窗体类元素, which creates the menu, title and three frames, then sets the tab order and binds
// the events, and at last fills in a record and the target yields. The frames record their widgets
// in members and in creation_order_, which the later steps depend on, so building has to come
// first. After that, each resize of the title passes its width to title_label_configure, which
// sets the fonts of the fields. The lookups at the end find widgets by name or text.
QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// Fields share their row's width evenly and are as tall as their text; their
// fonts give way (main_window_fonts.cpp) before any text is cut.
QComboBox* editable_combo(QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    // A typed name is taken as typed: completing "李" to "李村" would start a
    // record at the wrong place or pick another fertilizer.
    box->setCompleter(nullptr);
    box->lineEdit()->setAlignment(Qt::AlignCenter);
    box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    box->setMinimumWidth(8);
    return box;
}

QLineEdit* entry(QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setAlignment(Qt::AlignCenter);
    e->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    e->setMinimumWidth(8);
    return e;
}

QLabel* label(const char* text, QWidget* parent) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

}  // namespace

功能窗体类::功能窗体类(const std::string& crop, QWidget* host, Services services)
    : QWidget(host), crop_(crop), services_(std::move(services)), state_(services_.state) {
    创建窗体类元素(crop);
    start_autosave();
}

void 功能窗体类::创建窗体类元素(const std::string& crop) {
    install_shared_look();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    build_menu();
    layout->setMenuBar(menu_);

    title_soft_ = new QLabel(q(state_.app_name), this);
    make_title_label(title_soft_);
    title_soft_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    layout->addWidget(title_soft_);

    frames_ = {build_first_frame(), build_total_frame(crop), build_button_frame()};
    layout->addWidget(frames_[0]);
    layout->addWidget(frames_[1], 1);
    layout->addWidget(frames_[2]);

    // Below this size the fonts, which follow the window's size, get too
    // small to read.
    if (QWidget* host = parentWidget()) host->setMinimumSize(kMinimumWidth, kMinimumHeight);
    if (QWidget* host = parentWidget(); host && !host->layout()) {
        auto* outer = new QVBoxLayout(host);
        outer->setContentsMargins(0, 0, 0, 0);
        // The window keeps the size it is given; fonts follow its width.
        outer->setSizeConstraint(QLayout::SetNoConstraint);
        outer->addWidget(this);
    }
    set_tab_order();
    bind_events();
    watch_field_fonts();

    // Closing steps.
    value_in_ = 0;
    threshold_ = 0;
    combo_value_init();
    if (records::record_count(state_.data_bank_施肥) > 0) show_record(state_.current_record_index);
    mark_readings();
    设置目标产量(crop);
    设置字体();
    // The window opens with the target yield ready to be typed over, also
    // when the program gives the focus to the bare window once it is shown.
    if (QWidget* host = parentWidget()) host->setFocusProxy(目标产量_);
    focus_target_yield();
}

void 功能窗体类::build_menu() {
    menu_ = new QMenuBar(this);
    menu_->addAction(QStringLiteral("导入数据"), [this] { 导入数据(); });
    menu_->addAction(QStringLiteral("导出数据"), [this] { 导出数据(); });
    menu_->addAction(QStringLiteral("批量配方"), [this] { 批量配方(); });
    menu_->addAction(QStringLiteral("区域配方"), [this] { 区域配方(); });
    menu_->addAction(QStringLiteral("施肥明白卡"), [this] { 施肥明白卡(); });
    menu_->addAction(QStringLiteral("养分统计"), [this] { 养分统计(); });
    menu_->addAction(QStringLiteral("地图"), [this] { 地图(); });
    menu_->addAction(QStringLiteral("肥料效应试验"), [this] { 肥料效应试验(); });
    menu_->addAction(QStringLiteral("备份数据"), [this] { 备份数据(); });
    menu_->addAction(QStringLiteral("还原数据"), [this] { 还原数据(); });
    menu_->addAction(QStringLiteral("清空数据"), [this] { 清空数据(); });
    menu_->addAction(QStringLiteral("临界值"), [this] { 显示临界养分值(); });
    menu_->addAction(QStringLiteral("查找"), [this] { 查找(); })
        ->setShortcut(QKeySequence(QKeySequence::Find));
    menu_->addAction(QStringLiteral("记录列表"), [this] { 记录列表(); });
    menu_->addAction(QStringLiteral("退出"), [this] {
        if (services_.退出) services_.退出();
    });
}

QWidget* 功能窗体类::build_first_frame() {
    auto* frame = new QWidget(this);
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(5, 2, 5, 2);
    grid->setVerticalSpacing(1);
    // A spacing from which no row and hole spacing are read is marked as a
    // soil value read otherwise than it stands.
    frame->setStyleSheet(
        QStringLiteral("QLineEdit[note=\"default\"] {"
                       " background-color: #ffe28a; border: 2px solid #e07b00; }"));
    const char* labels[] = {"亩产(㎏)", "行穴距(m)", "肥料形态", "养分含量"};
    QComboBox** boxes[] = {&目标产量_, &行穴距_, &肥料形态_, &养分含量_};
    for (int c = 0; c < 4; ++c) {
        grid->addWidget(label(labels[c], frame), 0, c, Qt::AlignCenter);
        *boxes[c] = editable_combo(frame);
        (*boxes[c])->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // As wide as the longest choice ("百分比(%)", "0.45,0.10") in the
        // box's font, at every font size, and never narrower than 6
        // characters for what is typed.
        (*boxes[c])->setMinimumContentsLength(6);
        (*boxes[c])->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        grid->addWidget(*boxes[c], 1, c, Qt::AlignCenter);
        creation_order_.push_back(*boxes[c]);
    }
    目标产量_->setEditText(QStringLiteral("0.0"));
    行穴距_->addItems({"0.4,0.12", "0.45,0.10", "0.45,0.12"});
    行穴距_->setCurrentIndex(0);
    // However the text got there: typed, pasted, undone, chosen.
    connect(行穴距_, &QComboBox::editTextChanged, this, [this] { mark_spacing(); });
    肥料形态_->addItems({"固态肥", "液态肥"});
    肥料形态_->setCurrentIndex(0);
    养分含量_->addItems({"百分比(%)", "克/升"});
    养分含量_->setCurrentIndex(0);

    const char* texts[] = {"精准配方", "快捷配方", "施肥方法", "施肥原理"};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(texts[i]), frame);
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        formula_buttons_[static_cast<size_t>(i)] = b;
        grid->addWidget(b, 0, 4 + i, 2, 1, Qt::AlignCenter);
        creation_order_.push_back(b);
    }
    // What sets the two formulas apart.
    formula_buttons_[0]->setToolTip(QStringLiteral("每种养分单独选肥"));
    formula_buttons_[1]->setToolTip(QStringLiteral("一种复合肥"));
    for (int c = 0; c < 8; ++c) grid->setColumnStretch(c, 1);
    return frame;
}

QWidget* 功能窗体类::build_total_frame(const std::string& crop) {
    auto* frame = new QWidget(this);
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(5, 0, 5, 0);
    // Rows touch and columns nearly: the window's room goes to the fields'
    // text (a liquid fertilizer's "硫代硫酸铵溶液" in one column at the
    // window's minimum width).
    grid->setVerticalSpacing(0);
    grid->setHorizontalSpacing(3);
    // Compact fields: at the window's first size every row must still show
    // its text whole. A soil value field's "mark" property gives its colour,
    // its "note" property the mark of a text read otherwise than it stands.
    frame->setStyleSheet(
        QStringLiteral("QComboBox, QLineEdit { padding: 0px 2px; margin: 0px; }\n"
                       "QLineEdit[mark=\"red\"] { color: red; }\n"
                       "QLineEdit[mark=\"black\"] { color: black; }\n"
                       "QLabel[look=\"notice\"] { color: black; background-color: #ffd54f;"
                       " padding: 0px 12px; }\n"
                       "QLabel[look=\"status\"] { color: #1b5e20; padding: 0px 12px; }\n"
                       "QLineEdit[note=\"not_a_number\"], QLineEdit[note=\"negative\"] {"
                       " background-color: #ffe28a; border: 2px solid #e07b00; }"));

    // Fertilizer block: label, combo box, content entry.
    struct Place {
        calc::Box box;
        const char* label;
        int row, column, span;
    };
    const Place places[] = {
        {calc::Box::氮肥, "氮肥", 0, 0, 1},        {calc::Box::磷肥, "磷肥", 0, 1, 2},
        {calc::Box::钾肥, "钾肥", 0, 3, 2},        {calc::Box::钙肥, "钙肥", 0, 5, 2},
        {calc::Box::硼肥, "硼肥", 0, 7, 1},        {calc::Box::钼肥, "钼肥", 4, 0, 1},
        {calc::Box::铁肥, "铁肥", 4, 1, 1},        {calc::Box::锌肥, "锌肥", 4, 2, 1},
        {calc::Box::镁肥, "镁肥", 4, 3, 1},        {calc::Box::硫肥, "硫肥", 4, 4, 1},
        {calc::Box::锰肥, "锰肥", 4, 5, 1},        {calc::Box::铜肥, "铜肥", 4, 6, 1},
        {calc::Box::特种肥料, "特种肥料", 4, 7, 1}};
    // Created row by row, left to right, so that Tab follows the rows.
    for (const auto& p : places) {
        grid->addWidget(label(p.label, frame), p.row, p.column, 1, p.span, Qt::AlignCenter);
        auto* box = editable_combo(frame);
        肥料_[static_cast<size_t>(calc::index(p.box))] = box;
        grid->addWidget(box, p.row + 1, p.column, 1, p.span);
    }
    for (const auto& p : places) {
        auto* e = entry(frame);
        有效_[static_cast<size_t>(calc::index(p.box))] = e;
        grid->addWidget(e, p.row == 0 ? 3 : 6, p.column, 1, p.span);
    }
    for (int i = 0; i < 5; ++i) creation_order_.push_back(肥料_[static_cast<size_t>(i)]);
    for (int i = 0; i < 5; ++i) creation_order_.push_back(有效_[static_cast<size_t>(i)]);
    for (int i = 5; i < calc::kBoxCount; ++i)
        creation_order_.push_back(肥料_[static_cast<size_t>(i)]);
    for (int i = 5; i < calc::kBoxCount; ++i)
        creation_order_.push_back(有效_[static_cast<size_t>(i)]);
    肥料_[calc::index(calc::Box::特种肥料)]->addItems(
        {"ARC菌剂", "根瘤菌", "硫酸钴", "氯化钴", "硅肥", "无"});
    肥料_[calc::index(calc::Box::特种肥料)]->setEditText(QString());

    // Between the fertilizers and the soil values a line, and in its place
    // while threshold mode lasts the notice that the fields are the crop's.
    separator_ = new QFrame(frame);
    separator_->setFrameShape(QFrame::HLine);
    separator_->setFrameShadow(QFrame::Sunken);
    separator_->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(separator_, 7, 0, 1, 8);
    mode_label_ = label("临界值模式：修改的是作物的临界值", frame);
    mode_label_->setProperty("look", "notice");
    mode_label_->hide();
    grid->addWidget(mode_label_, 7, 0, 1, 8, Qt::AlignCenter);
    // After a formula, what it applies per mu and costs, until another
    // record is shown.
    status_label_ = label("", frame);
    status_label_->setProperty("look", "status");
    status_label_->hide();
    grid->addWidget(status_label_, 7, 0, 1, 8, Qt::AlignCenter);

    // Soil values: two rows of eight.
    const auto fields = records::soil_fields(crop);
    for (size_t i = 0; i < fields.size(); ++i) {
        int row = i < 8 ? 8 : 10;
        int column = static_cast<int>(i % 8);
        std::string name(fields[i].field);
        QLabel* l = label(std::string(fields[i].label).c_str(), frame);
        labels_[name] = l;
        grid->addWidget(l, row, column, Qt::AlignCenter);
        QLineEdit* e = entry(frame);
        e->setText(QStringLiteral("0.0"));
        connect(e, &QLineEdit::textChanged, this, [this, name] { mark_reading(name); });
        soil_[name] = e;
        soil_order_.push_back(name);
        grid->addWidget(e, row + 1, column);
        creation_order_.push_back(e);
    }

    // Locations.
    for (int k = 0; k < 7; ++k) {
        int column = k == 0 ? 0 : k + 1;
        int span = k == 0 ? 2 : 1;
        grid->addWidget(label(state_.位置[static_cast<size_t>(k)].c_str(), frame), 12, column, 1,
                        span, Qt::AlignCenter);
        auto* box = editable_combo(frame);
        位置_[static_cast<size_t>(k)] = box;
        grid->addWidget(box, 13, column, 1, span);
        creation_order_.push_back(box);
    }
    grid->addWidget(build_plot_row(frame), 14, 0, 1, 8);

    for (int c = 0; c < 8; ++c) grid->setColumnStretch(c, 1);
    for (int r : {1, 3, 5, 6, 9, 11, 13, 14}) grid->setRowStretch(r, 1);
    return frame;
}

QWidget* 功能窗体类::build_button_frame() {
    auto* frame = new QWidget(this);
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(5, 2, 5, 2);
    grid->setVerticalSpacing(0);
    const char* texts[] = {"第一个", "前一个", nullptr, "后一个", "最后",
                           "插入",   "新增",   "删除",  "复制"};
    for (int c = 0; c < 9; ++c) {
        if (!texts[c]) {
            // The counter is as wide as two buttons, for a county's
            // "100000(100000)".
            当前记录_ = new QLineEdit(frame);
            当前记录_->setAlignment(Qt::AlignCenter);
            当前记录_->setMinimumWidth(8);
            当前记录_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            grid->addWidget(当前记录_, 0, c);
            grid->setColumnStretch(c, 2);
            creation_order_.push_back(当前记录_);
            // Which of its plot's tests the record is, for a plot tested
            // again; the buttons beside take the height of both.
            历次化验_ = new QLabel(frame);
            历次化验_->setAlignment(Qt::AlignCenter);
            grid->addWidget(历次化验_, 1, c, Qt::AlignCenter);
            continue;
        }
        auto* b = new QPushButton(QString::fromUtf8(texts[c]), frame);
        if (c < 2)
            b->setFocusPolicy(Qt::NoFocus);
        else
            creation_order_.push_back(b);
        nav_buttons_.push_back(b);
        grid->addWidget(b, 0, c, 2, 1, Qt::AlignCenter);
        grid->setColumnStretch(c, 1);
    }
    return frame;
}

void 功能窗体类::set_tab_order() {
    // Each call links a widget to the one before it, so the loop starts at 1.
    for (size_t i = 1; i < creation_order_.size(); ++i)
        QWidget::setTabOrder(creation_order_[i - 1], creation_order_[i]);
}

void 功能窗体类::设置目标产量(const std::string& crop) {
    // An empty crop leaves the yield list as it is.
    if (crop.empty()) return;
    auto among = [&](std::initializer_list<const char*> crops) {
        for (const char* c : crops)
            if (crop == c) return true;
        return false;
    };
    std::vector<int> yields;
    if (among({"马铃薯", "甘薯", "萝卜", "茄子", "洋葱", "胡萝卜", "草莓", "大葱"})) {
        yields = {2000, 2500, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000};
    } else if (crop == "甘蔗") {
        for (int y = 5000; y <= 15000; y += 1000) yields.push_back(y);
    } else if (among({"苹果", "梨", "柿", "甜菜"})) {
        for (int y = 2000; y <= 6000; y += 500) yields.push_back(y);
    } else if (among({"西瓜", "南瓜", "冬瓜", "黄瓜", "番茄", "柑橘", "葡萄", "桃", "芹菜", "白菜",
                      "菠菜"})) {
        yields = {1000, 2000, 3000, 4000, 5000, 6000, 7000, 7500, 8000, 9000, 10000};
    } else {
        yields = {200, 250, 300, 350, 400, 450,  500,  550,  600,  650,
                  700, 750, 800, 850, 900, 1000, 1100, 1200, 1300, 1500};
    }
    目标产量_->clear();
    for (int y : yields) 目标产量_->addItem(QString::number(y));
    // Selects the sixth entry, so every list above needs at least six. It gives 6000 for 马铃薯 and
    // 西瓜, 10000 for 甘蔗, 4500 for 苹果 and 450 for a crop not named here.
    目标产量_->setCurrentIndex(5);
}

// Returns nullptr for an unknown name, which callers also use to ask whether a name is a soil
// field at all.
QLineEdit* 功能窗体类::soil_field(const std::string& name) const {
    auto it = soil_.find(name);
    return it == soil_.end() ? nullptr : it->second;
}

QLabel* 功能窗体类::label_of(const std::string& field) const {
    auto it = labels_.find(field);
    return it == labels_.end() ? nullptr : it->second;
}

// Compares the whole text, formula buttons first, and returns nullptr when no button bears it.
QPushButton* 功能窗体类::button(const std::string& text) const {
    for (QPushButton* b : formula_buttons_)
        if (b->text().toStdString() == text) return b;
    for (QPushButton* b : nav_buttons_)
        if (b->text().toStdString() == text) return b;
    return nullptr;
}

}  // namespace ui
