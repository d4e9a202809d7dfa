/*
 * Runs the database layer against a real SQLite file: the connection, its transaction guards,
 * single records and recordsets. The fixture gives each test a new file holding an empty People
 * and an empty Pets table, so literal keys and row counts in the tests start from 1 and 0. Tests
 * usually write through one layer and read back with plain SQL or a second record, so that a value
 * merely held in memory cannot pass for a stored one. Refusals are expected as veld::VeldError,
 * and several tests then check that the data was left as it was.
 */
#include "platform/database.h"
#include "platform/errors.h"
#include "platform/recordset.h"
#include "platform/teskrecord.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A static switch, set before the connection is made; nothing in the fixture turns it
        // back.
        veld::Connection::SetDurableWrites(false);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on to use
        // a null db.
        ASSERT_TRUE(dir.isValid());
        db = veld::Connection::Create(dir.filePath(QStringLiteral("test.db")));
        db->Execute(QStringLiteral("CREATE TABLE People (PersonID INTEGER PRIMARY KEY "
                                   "AUTOINCREMENT, Name TEXT, Age INTEGER, Height REAL, "
                                   "bActive INTEGER)"));
        db->Execute(QStringLiteral("CREATE TABLE Pets (OwnerID INTEGER, PetName TEXT)"));
    }
    // A table name cannot be bound as a value, so it is joined into the text; pass fixed names.
    // count(*) gives one row even for an empty table, which is why front() needs no check.
    int count(const QString& table) {
        return db->Select(QStringLiteral("SELECT count(*) FROM ") + table).front().value(0).toInt();
    }
    // Declared before db: members are destroyed in reverse order, so the fixture lets go of the
    // connection before the directory removes the file under it.
    QTemporaryDir dir;
    veld::ConnectionPtr db;
};

TEST_F(DatabaseTest, OpenRefusesMissingFilesAndFilesThatAreNoDatabase) {
    EXPECT_THROW(TeskUtility::OpenDatabase(dir.filePath(QStringLiteral("none.PL2"))),
                 veld::VeldError);
    QFile junk(dir.filePath(QStringLiteral("junk.PL2")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x' lack the header SQLite expects. SQLite does not read a file's content
    // merely on opening it, so the refusal depends on OpenDatabase touching the content as well.
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    EXPECT_THROW(TeskUtility::OpenDatabase(junk.fileName()), veld::VeldError);
    // SQLite can create a missing file when it opens one; a refused open must leave no such file
    // behind.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("none.PL2"))));
}

TEST_F(DatabaseTest, ValuesAreBoundNeverSpliced) {
    // Pasted into the INSERT, this text would end the string literal early and go on to drop the
    // table. Bound, it is plain data: the row is found by equality, comes back unchanged, and
    // People still exists.
    const QString hostile = QStringLiteral("O'Brien'); DROP TABLE People; --");
    db->Execute(QStringLiteral("INSERT INTO People (Name) VALUES (?)"), {hostile});
    const auto rows =
        db->Select(QStringLiteral("SELECT Name FROM People WHERE Name = ?"), {hostile});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().value(0).toString(), hostile);
    EXPECT_TRUE(db->TableExists(QStringLiteral("People")));
}

TEST_F(DatabaseTest, FailedStatementRaisesWithTheStatement) {
    try {
        // The misspelt column makes the statement fail; the error has to carry the whole statement
        // text, so that a log shows which one it was.
        db->Execute(QStringLiteral("SELECT Nmae FROM People"));
        // Reached when nothing was thrown; without it the test would pass with none of its checks
        // run.
        FAIL() << "no error raised";
    } catch (const veld::VeldError& e) {
        EXPECT_EQ(e.number(), -1);
        EXPECT_TRUE(e.description().contains(QStringLiteral("SELECT Nmae FROM People")));
    }
}

TEST_F(DatabaseTest, IsColumnMissing) {
    // The column is declared as Age, so names are compared without regard to case.
    EXPECT_FALSE(TeskUtility::IsColumnMissing(db, QStringLiteral("People"), QStringLiteral("age")));
    EXPECT_TRUE(
        TeskUtility::IsColumnMissing(db, QStringLiteral("People"), QStringLiteral("Weight")));
    // A table that does not exist counts as lacking the column and raises no error, so a caller
    // cannot tell the two cases apart from this answer.
    EXPECT_TRUE(
        TeskUtility::IsColumnMissing(db, QStringLiteral("NoSuchTable"), QStringLiteral("x")));
}

TEST_F(DatabaseTest, TransactionGuardRollsBackUnlessCommitted) {
    {
        // This guard leaves its block without Commit, so its destructor undoes both the row and
        // the new column: SQLite's layout changes belong to the transaction too.
        veld::TransactionGuard tx(*db);
        db->Execute(QStringLiteral("INSERT INTO Pets VALUES (1, 'Rex')"));
        db->Execute(QStringLiteral("ALTER TABLE Pets ADD COLUMN Age INTEGER"));
        // Inside the transaction the new column is already visible; the same question after the
        // block must answer the opposite, so the answer may not be remembered across the rollback.
        EXPECT_FALSE(
            TeskUtility::IsColumnMissing(db, QStringLiteral("Pets"), QStringLiteral("Age")));
    }
    EXPECT_EQ(count(QStringLiteral("Pets")), 0);
    EXPECT_TRUE(TeskUtility::IsColumnMissing(db, QStringLiteral("Pets"), QStringLiteral("Age")));
    {
        veld::TransactionGuard tx(*db);
        db->Execute(QStringLiteral("INSERT INTO Pets VALUES (1, 'Rex')"));
        tx.Commit();
    }
    EXPECT_EQ(count(QStringLiteral("Pets")), 1);
    // Both ways out of a guard, rolled back and committed, have to bring the depth back to 0.
    EXPECT_EQ(db->TransactionDepth(), 0);
}

TEST_F(DatabaseTest, InnerGuardRollsBackOnlyItsOwnWrites) {
    veld::TransactionGuard outer(*db);
    db->Execute(QStringLiteral("CREATE TABLE Added (x INTEGER)"));
    {
        // Nested in outer and never committed: leaving the block takes back Tom but not the table
        // Added, which outer created before it.
        veld::TransactionGuard inner(*db);
        db->Execute(QStringLiteral("INSERT INTO Pets VALUES (2, 'Tom')"));
    }
    // The outer transaction is still open after the inner rollback, hence 1 and not 0.
    EXPECT_EQ(db->TransactionDepth(), 1);
    EXPECT_TRUE(db->TableExists(QStringLiteral("Added")));
    EXPECT_EQ(count(QStringLiteral("Pets")), 0);
    {
        veld::TransactionGuard inner(*db);
        db->Execute(QStringLiteral("INSERT INTO Pets VALUES (3, 'Kit')"));
        inner.Commit();
    }
    // Commits what is left of the whole: the table Added and Kit, the row whose inner guard
    // committed. Tom is gone, so Pets counts 1.
    outer.Commit();
    EXPECT_EQ(count(QStringLiteral("Pets")), 1);
    EXPECT_TRUE(db->TableExists(QStringLiteral("Added")));
}

TEST_F(DatabaseTest, RecordSaveInsertsThenUpdatesOnlyTheFieldsSet) {
    TeskRecord rec;
    // With kFirstColumnFound the record takes the table's first column as its key, here PersonID.
    // Binding loads no row.
    rec.Bind(db, QStringLiteral("People"), TeskRecord::kFirstColumnFound);
    EXPECT_EQ(rec.KeyColumn(), QStringLiteral("PersonID"));
    EXPECT_FALSE(rec.IsLoaded());
    rec.SetField(QStringLiteral("Name"), QStringLiteral("Ann"));
    rec.SetField(QStringLiteral("age"), 30);
    // No row is held yet, so Save inserts, then holds the new row and answers its key as text; the
    // first AUTOINCREMENT key is 1.
    const QString key = rec.Save();
    EXPECT_EQ(key, QStringLiteral("1"));
    EXPECT_TRUE(rec.IsLoaded());
    rec.SetField(QStringLiteral("Height"), 1.5);
    rec.SetField(QStringLiteral("bActive"), true);
    // Now a row is held, so the same call updates it and the key stays. Just Height and bActive
    // were set since the last save; Name and Age must survive, which the second record below
    // confirms.
    EXPECT_EQ(rec.Save(), key);
    // The boolean true arrives in the INTEGER column as 1.
    EXPECT_EQ(db->Select(QStringLiteral("SELECT bActive FROM People")).front().value(0).toInt(), 1);
    EXPECT_EQ(count(QStringLiteral("People")), 1);

    // A separate record has none of the first one's state, so what it answers was read from the
    // table. Age was set as "age" above and is found under either spelling.
    TeskRecord other;
    other.Bind(db, QStringLiteral("People"), QStringLiteral("PersonID"));
    ASSERT_TRUE(other.LoadWhere(QStringLiteral("WHERE PersonID = ?"), {1}));
    EXPECT_EQ(other.FieldValue(QStringLiteral("Name")).toString(), QStringLiteral("Ann"));
    EXPECT_EQ(other.FieldValue(QStringLiteral("Age")).toInt(), 30);
    EXPECT_DOUBLE_EQ(other.FieldValue(QStringLiteral("Height")).toDouble(), 1.5);
}

// Statements are prepared once and reused: a reused one still sees a column
// added since, a failed one does not spoil the next run, and a record saved
// again holds the row as stored (its values converted by the column types).
TEST_F(DatabaseTest, ReusedStatementsFollowTheLayoutAndRecoverFromFailures) {
    const QString all = QStringLiteral("SELECT * FROM Pets");
    db->Execute(QStringLiteral("INSERT INTO Pets (OwnerID, PetName) VALUES (?, ?)"), {1, "Rex"});
    // Two columns now, three after the ALTER: the same SELECT text has to report the new layout
    // instead of the one it was first prepared for.
    EXPECT_EQ(db->Select(all).front().count(), 2);
    db->Execute(QStringLiteral("ALTER TABLE Pets ADD COLUMN Legs INTEGER DEFAULT 0"));
    EXPECT_EQ(db->Select(all).front().count(), 3);

    // From here on a second "Rex" breaks the unique index, which gives the reused INSERT a way to
    // fail.
    db->Execute(QStringLiteral("CREATE UNIQUE INDEX OnePet ON Pets (PetName)"));
    const QString insert = QStringLiteral("INSERT INTO Pets (OwnerID, PetName) VALUES (?, ?)");
    EXPECT_THROW(db->Execute(insert, {2, "Rex"}), veld::VeldError);
    // The same text runs again straight after its failure. A statement left unreset, or still
    // holding the values of the failed run, would break this call; Tom goes in and Pets counts 2.
    EXPECT_EQ(db->Execute(insert, {2, "Tom"}), 1);
    EXPECT_EQ(count(QStringLiteral("Pets")), 2);

    TeskRecord rec;
    rec.Bind(db, QStringLiteral("People"), QStringLiteral("PersonID"));
    // The same number column gets text, an integer and a boolean. The first pass inserts and the
    // later two update, so one row remains, with Age 41, then 42, then 1.
    for (const QVariant& age : {QVariant(QStringLiteral("41")), QVariant(42), QVariant(true)}) {
        rec.SetField(QStringLiteral("Age"), age);
        rec.SetField(QStringLiteral("Name"), QStringLiteral("Bo"));
        rec.Save();
        const QVariant stored =
            db->Select(QStringLiteral("SELECT Age FROM People")).front().value(0);
        // QVariant equality looks at the type too: the text "41" does not equal the integer 41.
        // The record must therefore hold what the column stored, not what SetField was given.
        EXPECT_EQ(rec.FieldValue(QStringLiteral("Age")), stored) << age.toString().toStdString();
    }
    EXPECT_EQ(rec.FieldValue(QStringLiteral("Age")).toInt(), 1);
    EXPECT_EQ(count(QStringLiteral("People")), 1);
    // A row removed behind the record's back is not read as if it were there.
    rec.SetField(QStringLiteral("Age"), 43);
    EXPECT_EQ(rec.Save(), QStringLiteral("1"));
    db->Execute(QStringLiteral("DELETE FROM People"));
    // Name was not among the fields of the last save, and with the row gone there is nothing to
    // read it from. The failed read raises but leaves the record marked as loaded.
    EXPECT_THROW(rec.FieldValue(QStringLiteral("Name")), veld::VeldError);
    EXPECT_TRUE(rec.IsLoaded());
}

TEST_F(DatabaseTest, NullColumnsReadAsTheirTypesDefault) {
    // Age and Height are not named, so they are stored as NULL as well.
    db->Execute(QStringLiteral("INSERT INTO People (Name) VALUES (NULL)"));
    TeskRecord rec;
    rec.Bind(db, QStringLiteral("People"), QStringLiteral("PersonID"));
    ASSERT_TRUE(rec.LoadByKey(1));
    // FieldValue gives 0 for this column below; IsFieldNull still tells NULL from a stored 0.
    EXPECT_TRUE(rec.IsFieldNull(QStringLiteral("Age")));
    const QVariant name = rec.FieldValue(QStringLiteral("Name"));
    // An invalid QVariant would also turn into an empty string, so the type is checked apart from
    // the text.
    EXPECT_EQ(name.typeId(), QMetaType::QString);
    EXPECT_EQ(name.toString(), QString());
    EXPECT_EQ(rec.FieldValue(QStringLiteral("Age")), QVariant(0));
    EXPECT_EQ(rec.FieldValue(QStringLiteral("Height")), QVariant(0.0));

    // Recordsets follow the same rule as records: empty text, 0 or 0.0, by the declared type of
    // the column.
    auto rs = TeskUtility::OpenRecordset(db, QStringLiteral("SELECT * FROM People"));
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->Field(QStringLiteral("Name")).toString(), QString());
    EXPECT_EQ(rs->Field(QStringLiteral("Age")), QVariant(0));
    EXPECT_EQ(rs->Field(QStringLiteral("Height")), QVariant(0.0));
}

TEST_F(DatabaseTest, LoadWhereTakesOnlyBoundValues) {
    TeskRecord rec;
    rec.Bind(db, QStringLiteral("People"), QStringLiteral("PersonID"));
    // Four refusals: a literal inside the clause, a second statement after a semicolon, a missing
    // WHERE, and two placeholders with one value.
    const struct {
        const char* clause;
        QVariantList values;
    } refused[] = {
        {"WHERE Name = 'Ann'", {}},
        {"WHERE Name = ?; DELETE FROM People", {QStringLiteral("x")}},
        {"Name = ?", {QStringLiteral("x")}},
        {"WHERE Name = ? AND Age = ?", {QStringLiteral("x")}},
    };
    for (const auto& c : refused)
        EXPECT_THROW(rec.LoadWhere(QString::fromLatin1(c.clause), c.values), veld::VeldError)
            << c.clause;
    // A well-formed clause that finds no row is no error: LoadWhere answers false and the record
    // stays unloaded.
    EXPECT_FALSE(rec.LoadWhere(QStringLiteral("WHERE Name = ?"), {QStringLiteral("x' OR '1'='1")}));
    EXPECT_FALSE(rec.IsLoaded());
}

TEST_F(DatabaseTest, RecordRefusesUnknownNamesAndMissingRows) {
    TeskRecord rec;
    // Binding to a table that does not exist goes through; the error comes with the first load. A
    // name that is no plain identifier is refused by Bind itself.
    rec.Bind(db, QStringLiteral("Nothing"), QStringLiteral("x"));
    EXPECT_THROW(rec.LoadByKey(1), veld::VeldError);
    EXPECT_THROW(rec.Bind(db, QStringLiteral("People; DROP"), QStringLiteral("x")),
                 veld::VeldError);
    rec.Bind(db, QStringLiteral("People"), QStringLiteral("PersonID"));
    EXPECT_THROW(rec.SetField(QStringLiteral("Nmae"), 1), veld::VeldError);
    // Name is a real column, but no row is held: reading a field raises then, and so does Delete.
    EXPECT_THROW(rec.FieldValue(QStringLiteral("Name")), veld::VeldError);
    EXPECT_THROW(rec.Delete(), veld::VeldError);
}

TEST_F(DatabaseTest, SaveAsNewAlwaysInsertsAndDeleteRemovesTheHeldRow) {
    TeskRecord rec;
    rec.Bind(db, QStringLiteral("People"), QStringLiteral("PersonID"));
    rec.SetField(QStringLiteral("Name"), QStringLiteral("A"));
    EXPECT_EQ(rec.SaveAsNew(), QStringLiteral("1"));
    rec.SetField(QStringLiteral("Name"), QStringLiteral("B"));
    // The record already holds row 1, where Save would update it; SaveAsNew inserts regardless and
    // the record moves on to key 2.
    EXPECT_EQ(rec.SaveAsNew(), QStringLiteral("2"));
    // A held row deleted behind the record's back is not silently lost on save.
    TeskRecord stale;
    stale.Bind(db, QStringLiteral("People"), QStringLiteral("PersonID"));
    // Two records now hold row 2, and rec deletes it while stale still counts it as its own.
    ASSERT_TRUE(stale.LoadByKey(2));
    rec.Delete();
    EXPECT_FALSE(rec.IsLoaded());
    stale.SetField(QStringLiteral("Age"), 3);
    // The update finds no row with key 2. Save raises and does not insert the row afresh, so A
    // remains the one row in the table.
    EXPECT_THROW(stale.Save(), veld::VeldError);
    const auto rows = db->Select(QStringLiteral("SELECT Name FROM People"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().value(0).toString(), QStringLiteral("A"));
    // A counter is never reused after a delete.
    rec.NewRecord();
    rec.SetField(QStringLiteral("Name"), QStringLiteral("C"));
    // Keys 1 and 2 were handed out and 2 is deleted. Without AUTOINCREMENT SQLite would take the
    // highest remaining key plus one, which is 2 again.
    EXPECT_EQ(rec.Save(), QStringLiteral("3"));
}

// A record answers the key its row holds, whichever way the key is made: a
// counter (the table's rowid), a plain column it sets itself, or a key changed
// by an update; and it reads the row it holds afterwards.
TEST_F(DatabaseTest, SaveAnswersTheStoredKeyWhateverTheKeyIs) {
    TeskRecord pet;
    // Pets declares no primary key, so its first column, OwnerID, serves as the key.
    pet.Bind(db, QStringLiteral("Pets"), TeskRecord::kFirstColumnFound);
    pet.SetField(QStringLiteral("OwnerID"), QStringLiteral("7"));
    pet.SetField(QStringLiteral("PetName"), QStringLiteral("Rex"));
    // The row's own rowid is 1 here, so the answer 7 has to come from the key column and not from
    // the last inserted rowid. The key was set as text and is stored as an integer.
    EXPECT_EQ(pet.Save(), QStringLiteral("7"));
    pet.SetField(QStringLiteral("PetName"), QStringLiteral("Rexy"));
    EXPECT_EQ(pet.Save(), QStringLiteral("7"));
    // The update has to find the row by the old key 7 while it writes 9, and the read after it
    // must look for 9. A single row at the end shows that nothing was inserted.
    pet.SetField(QStringLiteral("OwnerID"), 9);
    EXPECT_EQ(pet.Save(), QStringLiteral("9"));
    EXPECT_EQ(pet.FieldValue(QStringLiteral("PetName")).toString(), QStringLiteral("Rexy"));
    const auto pets = db->Select(QStringLiteral("SELECT OwnerID, PetName FROM Pets"));
    ASSERT_EQ(pets.size(), 1u);
    EXPECT_EQ(pets.front().value(0), QVariant(qint64(9)));

    TeskRecord person;
    person.Bind(db, QStringLiteral("People"), QStringLiteral("PersonID"));
    for (const char* name : {"Ann", "Bo"}) {
        // Without this the second pass would update Ann's row to Bo instead of adding one.
        person.NewRecord();
        person.SetField(QStringLiteral("Name"), QString::fromLatin1(name));
        person.Save();
    }
    EXPECT_EQ(person.FieldValue(QStringLiteral("PersonID")), QVariant(qint64(2)));
    // Here the counter itself is changed, from 2 to 10. The next save, which sets Height alone,
    // must look for key 10; looking for 2 would find no row.
    person.SetField(QStringLiteral("PersonID"), 10);
    person.SetField(QStringLiteral("Age"), 5);
    EXPECT_EQ(person.Save(), QStringLiteral("10"));
    person.SetField(QStringLiteral("Height"), 1.25);
    EXPECT_EQ(person.Save(), QStringLiteral("10"));
    EXPECT_EQ(person.FieldValue(QStringLiteral("Name")).toString(), QStringLiteral("Bo"));
    const auto people = db->Select(
        QStringLiteral("SELECT PersonID, Name, Age, Height FROM People ORDER BY PersonID"));
    ASSERT_EQ(people.size(), 2u);
    EXPECT_EQ(people[0].value(1).toString(), QStringLiteral("Ann"));
    EXPECT_EQ(people[1].value(0).toInt(), 10);
    EXPECT_EQ(people[1].value(2).toInt(), 5);
    EXPECT_DOUBLE_EQ(people[1].value(3).toDouble(), 1.25);
}

// Records of one table share their write statements: records that set the same
// columns in another order, or other columns, each store their own values in
// their own columns, also after the connection dropped its prepared statements.
TEST_F(DatabaseTest, SharedWriteStatementsStoreEachRecordsOwnFields) {
    TeskRecord first;
    TeskRecord second;
    first.Bind(db, QStringLiteral("People"), QStringLiteral("PersonID"));
    second.Bind(db, QStringLiteral("People"), QStringLiteral("PersonID"));
    // Reads one row back as text, with NULL as an empty string. An empty list stands for no row,
    // so it can never match the three expected values.
    const auto stored = [&](const QString& key) {
        const auto rows = db->Select(
            QStringLiteral("SELECT Name, Age, Height FROM People WHERE PersonID = ?"), {key});
        return rows.size() == 1
                   ? QStringList{rows[0].value(0).toString(), rows[0].value(1).toString(),
                                 rows[0].value(2).toString()}
                   : QStringList{};
    };
    // Round 0 inserts both rows and the later rounds update them. Height joins second's fields in
    // round 1 and first's in round 2, so the set of columns changes between saves of the same
    // record.
    for (int round = 0; round < 3; ++round) {
        first.SetField(QStringLiteral("Name"), QStringLiteral("Ann%1").arg(round));
        first.SetField(QStringLiteral("Age"), 30 + round);
        if (round == 2)
            first.SetField(QStringLiteral("Height"), 2);
        // Age before Name, the reverse of first. If the shared statement took its values in the
        // order they were set, "Bo0" would land in Age.
        second.SetField(QStringLiteral("Age"), 40 + round);
        second.SetField(QStringLiteral("Name"), QStringLiteral("Bo%1").arg(round));
        if (round > 0)
            second.SetField(QStringLiteral("Height"), 1.5 + round);
        const QString a = first.Save();
        const QString b = second.Save();
        EXPECT_EQ(stored(a),
                  (QStringList{QStringLiteral("Ann%1").arg(round), QString::number(30 + round),
                               round == 2 ? QStringLiteral("2") : QString()}));
        // Height for second is empty in round 0, then 1.5 + 1 = 2.5, then 3.5.
        EXPECT_EQ(stored(b),
                  (QStringList{QStringLiteral("Bo%1").arg(round), QString::number(40 + round),
                               round > 0 ? QString::number(1.5 + round) : QString()}));
        if (round == 0) { // every prepared statement is dropped
            veld::TransactionGuard undone(*db);
        } else if (round == 1) {
            // Changes the layout between two saves, so round 2 writes to a table with one column
            // more than the statements were made for.
            db->Execute(QStringLiteral("ALTER TABLE People ADD COLUMN Notes TEXT"));
        }
    }
    EXPECT_EQ(count(QStringLiteral("People")), 2);
}

// A record finds a field's column again when the name it is given differs from
// the last one set at that place, even where the caller changed the text of the
// very same string in place.
TEST_F(DatabaseTest, FieldNamesAreFoundAnewWhenTheirTextDiffers) {
    db->Execute(QStringLiteral("CREATE TABLE Stats (StatID INTEGER PRIMARY KEY, Str INTEGER, "
                               "Dex INTEGER)"));
    TeskRecord rec;
    rec.Bind(db, QStringLiteral("Stats"), QStringLiteral("StatID"));
    // Built at run time, so the string owns a buffer that can be written to; the text of a
    // QStringLiteral is read-only and would be copied on change.
    QString field = QString::fromLatin1("Str");
    rec.SetField(field, 11);
    rec.Save();
    // Same length, and possibly the same address: a lookup that compared pointer and size would
    // still take this for Str and write 12 there.
    field.replace(0, 3, QStringLiteral("Dex"));
    rec.SetField(field, 12);
    rec.Save();
    // Differs from the column name in case alone and must reach Str, so 11 becomes 13 while Dex
    // keeps 12.
    rec.SetField(QStringLiteral("str"), 13);
    rec.Save();
    const auto rows = db->Select(QStringLiteral("SELECT Str, Dex FROM Stats"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].value(0).toInt(), 13);
    EXPECT_EQ(rows[0].value(1).toInt(), 12);
}

TEST_F(DatabaseTest, RecordsetWalksAddsAndEdits) {
    auto rs = TeskUtility::OpenRecordset(db, QStringLiteral("SELECT * FROM Pets"));
    EXPECT_EQ(rs->RecordCount(), 0);
    // An empty result stands at its end from the start, so a loop testing Eof runs zero times.
    EXPECT_TRUE(rs->Eof());
    for (const char* name : {"Rex", "Tom"}) {
        // AddNew starts a row, SetField fills it and Update stores it; the record count grows
        // without opening the recordset again.
        rs->AddNew();
        rs->SetField(QStringLiteral("OwnerID"), 7);
        rs->SetField(QStringLiteral("PetName"), QString::fromLatin1(name));
        rs->Update();
    }
    EXPECT_EQ(rs->RecordCount(), 2);
    rs->Close();

    rs = TeskUtility::OpenRecordset(
        db, QStringLiteral("SELECT PetName FROM Pets WHERE OwnerID = ? ORDER BY PetName DESC"),
        {7});
    QStringList names;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
        names << rs->Field(QStringLiteral("PetName")).toString();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Tom"), QStringLiteral("Rex")}));
    rs->MoveFirst();
    // Changes Tom, the first row in descending order. Update is not called, so the move below has
    // to store the change.
    rs->SetField(QStringLiteral("PetName"), QStringLiteral("Thomas"));
    rs->MoveNext(); // moving off a changed row saves it, as ADO does
    EXPECT_EQ(db->Select(QStringLiteral("SELECT count(*) FROM Pets WHERE PetName = 'Thomas'"))
                  .front()
                  .value(0)
                  .toInt(),
              1);
    // The recordset stands on Rex, a valid row. The read raises because OwnerID appears in the
    // WHERE but not among the selected columns.
    EXPECT_THROW(rs->Field(QStringLiteral("OwnerID")), veld::VeldError);
}

TEST_F(DatabaseTest, JoinedRecordsetIsReadOnly) {
    // Ann gets key 1, which matches the OwnerID given to Rex below, so the join yields one row.
    db->Execute(QStringLiteral("INSERT INTO People (Name) VALUES ('Ann')"));
    db->Execute(QStringLiteral("INSERT INTO Pets VALUES (1, 'Rex')"));
    auto rs = TeskUtility::OpenRecordset(
        db, QStringLiteral("SELECT Name, PetName FROM People INNER JOIN Pets ON "
                           "People.PersonID = Pets.OwnerID"));
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->Field(QStringLiteral("PetName")).toString(), QStringLiteral("Rex"));
    EXPECT_FALSE(rs->IsUpdatable());
    // The refusal comes at SetField already, before anything could be stored.
    EXPECT_THROW(rs->SetField(QStringLiteral("Name"), QStringLiteral("x")), veld::VeldError);
}

} // namespace
