/*
 * Runs ChooseColorW against a real Qt colour dialog. WhenDialogShows reaches into that dialog once
 * ChooseColorW has made it the active modal widget. The test checks three things: the initial
 * colour and the custom colours reach the dialog, the accepted colour and a changed custom slot
 * come back into the CHOOSECOLORW, and a rejected dialog leaves rgbResult as it was.
 */
#include "platform/win/common_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QTimer>

#include <functional>

namespace {

// Acts on the colour dialog once it runs its loop, as a user would.
void WhenDialogShows(std::function<void(QColorDialog*)> act) {
    // The timer polls every 5 ms because the dialog exists only inside ChooseColorW's modal loop.
    // It stops after acting once and uses deleteLater because it is still inside its own timeout
    // signal.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto* d = qobject_cast<QColorDialog*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(d);
        }
    });
    timer->start();
}

TEST(ChooseColorW, RealDialogAnswersAndKeepsCustomColours) {
    win::COLORREF custom[16] = {};
    custom[2] = win::RGB(9, 8, 7);
    win::CHOOSECOLORW cc;
    cc.lpCustColors = custom;
    cc.rgbResult = win::RGB(255, 0, 0);
    cc.Flags = win::CC_RGBINIT | win::CC_FULLOPEN | win::CC_ANYCOLOR;
    QColor shown;
    QColor customSeen;
    WhenDialogShows([&](QColorDialog* d) {
        shown = d->currentColor();
        customSeen = QColorDialog::customColor(2);
        QColorDialog::setCustomColor(5, QColor(1, 2, 3));
        d->setCurrentColor(QColor(10, 20, 30));
        d->accept();
    });
    ASSERT_TRUE(win::ChooseColorW(&cc));
    EXPECT_EQ(shown, QColor(255, 0, 0));
    EXPECT_EQ(customSeen, QColor(9, 8, 7));
    EXPECT_EQ(cc.rgbResult, win::RGB(10, 20, 30));
    EXPECT_EQ(custom[5], win::RGB(1, 2, 3));

    WhenDialogShows([](QColorDialog* d) {
        d->setCurrentColor(QColor(40, 40, 40));
        d->reject();
    });
    EXPECT_FALSE(win::ChooseColorW(&cc));
    EXPECT_EQ(cc.rgbResult, win::RGB(10, 20, 30));
}

}  // namespace
