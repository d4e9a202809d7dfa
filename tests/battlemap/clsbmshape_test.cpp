// The drawing record and the collection of drawings.
#include "battlemap/clsbmshape.h"
#include "tests/core/programfolder.h"

using ShapeRecord = ProgramFolder;

namespace {
// The GUID is left as the constructor made it. The other eight fields each get a value of their
// own, so two fields swapped in the record would show up in ExpectSame.
clsBMShape Sample() {
    clsBMShape s;
    s.m_nType = 3;
    s.m_nX1 = 1234.5678901234;
    s.m_nY1 = -20;
    // A third has no finite decimal form, so the text can only come close to it. ExpectSame
    // therefore compares this field, like the long fraction in m_nX1, within a tolerance, while
    // whole numbers must match exactly.
    s.m_nX2 = 1.0 / 3;
    s.m_nY2 = 400;
    // The top bit makes this colour negative as a signed 32-bit number: -2147483648 + 8 =
    // -2147483640, the text looked for in the record below.
    s.m_nBorderColor = static_cast<std::int32_t>(0x80000008u);
    s.m_nFillColor = 0x404000;
    s.m_nWidth = 3;
    return s;
}
void ExpectSame(const clsBMShape& a, const clsBMShape& b) {
    EXPECT_EQ(a.m_sGUID, b.m_sGUID);
    EXPECT_EQ(a.m_nType, b.m_nType);
    EXPECT_NEAR(a.m_nX1, b.m_nX1, 1e-9);
    EXPECT_EQ(a.m_nY1, b.m_nY1);
    EXPECT_NEAR(a.m_nX2, b.m_nX2, 1e-14);
    EXPECT_EQ(a.m_nY2, b.m_nY2);
    EXPECT_EQ(a.m_nBorderColor, b.m_nBorderColor);
    EXPECT_EQ(a.m_nFillColor, b.m_nFillColor);
    EXPECT_EQ(a.m_nWidth, b.m_nWidth);
}
} // namespace

TEST_F(ShapeRecord, RoundTripGivesBackAllNineFieldsAndNothingAfter) {
    const clsBMShape written = Sample();
    const QString record = written.Serialize();
    // Nine markers for nine fields means that the last field is closed by a marker too, which is
    // what lets records follow each other without a separator.
    EXPECT_EQ(record.count(QStringLiteral("[S \u00B6]")), 9);
    EXPECT_TRUE(record.contains(QStringLiteral("[S \u00B6]-2147483640[S \u00B6]")));
    clsBMShape read;
    EXPECT_EQ(read.DeSerialize(record), QString());
    ExpectSame(read, written);
}

TEST_F(ShapeRecord, TwoRecordsInARowReadOneAndLeaveTheOther) {
    const clsBMShape first = Sample();
    clsBMShape second;
    second.m_nType = 6;
    const QString text = first.Serialize() + second.Serialize();
    clsBMShape read;
    // DeSerialize returns the text it did not use, so a caller can read a row of records by
    // passing each answer to the next call.
    EXPECT_EQ(read.DeSerialize(text), second.Serialize());
    ExpectSame(read, first);
}

TEST_F(ShapeRecord, ABrokenRecordKeepsTheFieldsReadBeforeAndAnswersNothing) {
    clsBMShape read;
    const QString old = read.m_sGUID;
    // The third field, m_nX1, should be a number but is "x". Fields are stored as they are read,
    // so "g" and 2 stay, and m_nX1 keeps its initial 0.
    EXPECT_EQ(read.DeSerialize(QStringLiteral("g[S \u00B6]2[S \u00B6]x[S \u00B6]")), QString());
    EXPECT_EQ(read.m_sGUID, "g");
    EXPECT_EQ(read.m_nType, 2);
    EXPECT_EQ(read.m_nX1, 0);
    EXPECT_FALSE(errorLines().isEmpty());
}

TEST_F(ShapeRecord, AMarkerInsideAGUIDCannotShiftTheFields) {
    clsBMShape s = Sample();
    // Written unchanged, this GUID would end at "evil" and the 9 would be read as the type.
    // Getting 3 and no leftover text shows that the field count stayed right.
    s.m_sGUID = QStringLiteral("evil[S \u00B6]9");
    clsBMShape read;
    EXPECT_EQ(read.DeSerialize(s.Serialize()), QString());
    EXPECT_EQ(read.m_nType, 3);
}

// A drawing is found and removed by the GUID it was added under, whatever the
// collection holds: no lookup walks the drawings.
TEST_F(ShapeRecord, CollectionFindsAndRemovesByTheKeyADrawingWasAddedUnder) {
    clsBMShapes shapes;
    // On an empty collection a lookup gives null, and both kinds of removal do nothing.
    EXPECT_EQ(shapes.Item("x"), nullptr);
    shapes.Remove("x");
    shapes.RemoveAll();
    auto a = std::make_shared<clsBMShape>();
    auto b = std::make_shared<clsBMShape>();
    EXPECT_TRUE(shapes.Add(a));
    EXPECT_TRUE(shapes.Add(b));
    EXPECT_FALSE(shapes.Add(a)); // a key already held: refused and logged
    EXPECT_EQ(shapes.Col().size(), 2);
    EXPECT_FALSE(errorLines().isEmpty());
    const QString bKey = b->m_sGUID;
    EXPECT_EQ(shapes.Item(a->m_sGUID), a);
    shapes.Remove(a->m_sGUID);
    EXPECT_EQ(shapes.Item(a->m_sGUID), nullptr);
    EXPECT_EQ(shapes.Item(bKey), b);
    EXPECT_EQ(shapes.Col(), QList<clsBMShapes::Shape>{b});
    shapes.RemoveAll();
    EXPECT_TRUE(shapes.Col().isEmpty());
    EXPECT_EQ(shapes.Item(bKey), nullptr);
}

// A map holds at most kMaxShapes drawings: one more is not added (nor logged,
// since a peer could send it again and again), the ones held still change and
// leave, and a place freed takes a new one.
TEST_F(ShapeRecord, CollectionHoldsABoundedNumberOfDrawings) {
    clsBMShapes shapes;
    QList<clsBMShapes::Shape> added;
    for (qsizetype i = 0; i < clsBMShapes::kMaxShapes; ++i) {
        added << std::make_shared<clsBMShape>();
        // The checks below index added[7] and need a full collection, so a refused drawing ends
        // the test here.
        ASSERT_TRUE(shapes.Add(added.last()));
    }
    const qsizetype logged = errorLines().size();
    auto extra = std::make_shared<clsBMShape>();
    EXPECT_FALSE(shapes.HoldsOrHasRoomFor(extra->m_sGUID));
    // A key already held passes even when the collection is full, because changing that drawing
    // takes no new place.
    EXPECT_TRUE(shapes.HoldsOrHasRoomFor(added[7]->m_sGUID));
    EXPECT_FALSE(shapes.Add(extra));
    EXPECT_EQ(shapes.Col().size(), clsBMShapes::kMaxShapes);
    EXPECT_EQ(shapes.Item(extra->m_sGUID), nullptr);
    EXPECT_EQ(errorLines().size(), logged);
    shapes.Remove(added[7]->m_sGUID);
    EXPECT_TRUE(shapes.Add(extra));
    EXPECT_EQ(shapes.Col().last(), extra) << "drawn last, above the others";
    EXPECT_EQ(shapes.Item(extra->m_sGUID), extra);
}
