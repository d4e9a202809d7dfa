// The battle map's zoom marks: every mark shows whole, none runs into the next,
// and each stands under the handle at the slider value that gives its zoom.
#include "battlemap/bmview.h"
#include "battlemap/ui/zoommarks.h"

#include <QSlider>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

using namespace veld::bm;

class ZoomMarksTest : public ::testing::TestWithParam<int> {};

TEST_P(ZoomMarksTest, EveryMarkShowsUnderTheHandlePositionOfItsZoom) {
    QWidget window;
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setRange(kSliderMin, kSliderMax);
    auto* marks = new ZoomMarks(slider);
    auto* column = new QVBoxLayout(&window);
    column->addWidget(marks);
    column->addWidget(slider);
    window.show();
    // The narrowest the window lets it be, and wider.
    window.resize(window.minimumSizeHint().width() + GetParam(), 60);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const QList<ZoomMarks::Mark>& list = marks->Marks();
    ASSERT_EQ(list.size(), 4);
    const double zooms[] = {1.0 / 11, 1, 5, 10};
    for (int i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(list[i].text.toStdString());
        EXPECT_NEAR(1 / ZoomValue(list[i].value), zooms[i], zooms[i] * 0.1);
        const QRect rect = marks->MarkRect(i);
        EXPECT_TRUE(marks->rect().contains(rect)) << "shows whole";
        EXPECT_GE(marks->fontMetrics().horizontalAdvance(list[i].text), 1);
        EXPECT_TRUE(rect.left() <= marks->HandleCentre(list[i].value) &&
                    marks->HandleCentre(list[i].value) <= rect.right())
            << "under its handle position";
        if (i > 0)
            EXPECT_LT(marks->MarkRect(i - 1).right(), rect.left()) << "apart from the one before";
    }
    EXPECT_EQ(list[0].text, QStringLiteral("1/10x"));
    EXPECT_EQ(list[1].value, kSliderOneToOne);
}

INSTANTIATE_TEST_SUITE_P(Widths, ZoomMarksTest, ::testing::Values(0, 150, 600));

} // namespace
