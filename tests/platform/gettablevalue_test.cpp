/*
 * Checks that GetTableValue reads a column from a table holding one row, and raises when there is
 * no row, no connection, or a column name that is no plain name.
 */
#include "platform/database.h"
#include "platform/errors.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(GetTableValue, ReadsTheColumnOfTheOneRowAndRaisesWithoutOne) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto db = veld::Connection::Create(dir.filePath(QStringLiteral("t.PL2")));
    db->Execute(QStringLiteral("CREATE TABLE DBInfo (Version INTEGER, Note TEXT)"));
    EXPECT_THROW(
        TeskUtility::GetTableValue(db, QStringLiteral("Version"), QStringLiteral("DBInfo")),
        veld::VeldError)
        << "an empty table";
    // Note is left out and so is NULL, which must read as an empty text.
    db->Execute(QStringLiteral("INSERT INTO DBInfo (Version) VALUES (40)"));
    EXPECT_EQ(TeskUtility::GetTableValue(db, QStringLiteral("Version"), QStringLiteral("DBInfo")),
              QVariant(40));
    EXPECT_EQ(TeskUtility::GetTableValue(db, QStringLiteral("Note"), QStringLiteral("DBInfo")),
              QVariant(QString()))
        << "NULL reads as the column type's default";
    EXPECT_THROW(
        TeskUtility::GetTableValue({}, QStringLiteral("Version"), QStringLiteral("DBInfo")),
        veld::VeldError);
    // A column name cannot be bound as a value, so one carrying a second statement has to be
    // refused; the table is still there afterwards.
    EXPECT_THROW(TeskUtility::GetTableValue(db, QStringLiteral("Version; DROP TABLE DBInfo"),
                                            QStringLiteral("DBInfo")),
                 veld::VeldError);
    EXPECT_TRUE(db->TableExists(QStringLiteral("DBInfo")));
}

} // namespace
