/*
 * Opens the campaign design window four times, once for each button, and checks that the click
 * closes it, deletes it and takes it out of the window registry.
 */
#include "dmtools/ui/frmdmtabs.h"

#include "platform/windowregistry.h"
#include "tests/support/clippedtext.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

TEST(CampaignDesignDemo, ShowsItsTabsWholeAndEveryButtonClosesIt) {
    for (int button = 0; button < 4; ++button) {
        // The pointer turns null when the window is deleted. Closing only posts that deletion, so
        // it is carried out by hand below.
        QPointer<frmDMtabs> w = new frmDMtabs;
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Campaign Design Screen 1"));
        ASSERT_EQ(w->SSTab1->count(), 3);
        EXPECT_EQ(w->SSTab1->tabText(2), QStringLiteral("Allowed Races"));
        EXPECT_EQ(w->findChildren<QCheckBox*>().size(), 7 + 55);
        if (button == 0)
            for (int tab = 0; tab < 3; ++tab) {
                w->SSTab1->setCurrentIndex(tab);
                EXPECT_EQ(veldtest::ClippedTexts(w.data()), QStringList{}) << tab;
            }
        w->show();
        w->Command1[button]->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(w.isNull()) << button;
        EXPECT_FALSE(veld::WindowRegistry::Instance().IsLoaded(QStringLiteral("frmDMtabs")));
    }
}
