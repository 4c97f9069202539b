// Choosing an item of a combo box as a user does: in its open list.
#pragma once

#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>

namespace testing_support {

// The offscreen platform makes an open list the active window and does not
// give the activation back when the list closes, as a desktop does.
inline void give_back_activation(QWidget* field) {
    if (!field->window()->isVisible()) return;
    field->window()->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(field->window()));
}

// Opens the list, makes the item current and presses Return there.
inline void choose_in_list(QComboBox* box, const QString& item) {
    const int index = box->findText(item);
    ASSERT_GE(index, 0) << item.toStdString();
    box->showPopup();
    QAbstractItemView* list = box->view();
    ASSERT_TRUE(list->isVisible());
    list->setCurrentIndex(box->model()->index(index, box->modelColumn()));
    QTest::keyClick(list, Qt::Key_Return);
    give_back_activation(box);
}

}  // namespace testing_support
