// Overland maps in the player's database and as text records.
#include "mapfixture.h"
#include "overland/receivedmap.h"

namespace {

// Adds nothing to MapFolder; it only gives these tests a suite name of their own.
class MapStorage : public MapFolder {};

TEST_F(MapStorage, AMapSavedLoadedByGuidSentAndStoredElsewhereKeepsItsPlaces) {
    auto map = ThreePlaceMap();
    const std::int32_t id = map->Save(g_oDB);
    ASSERT_GT(id, 0);
    // The places are kept as text, without their database keys, so the same list can be compared
    // with the copy in the second database, where the keys differ.
    const QStringList places = Places(*map);

    clsMap loaded;
    loaded.LoadByGUID(g_oDB, map->m_sGUID);
    EXPECT_EQ(loaded.m_nMapID, id);
    EXPECT_EQ(loaded.m_sName, QStringLiteral("Westmarch"));
    // 123.25 has an exact binary form, so plain equality is enough after the trip through the
    // database.
    EXPECT_EQ(loaded.m_nLenEqualOneDay, 123.25);
    EXPECT_EQ(Places(loaded), places);

    // Another copy: its own database, where the record is stored by GUID.
    const QString record = loaded.Serialize();
    // From here g_oDB means the second file. The first database is closed before the pointer is
    // replaced, and the map now exists only in the record text.
    g_oDB->Close();
    const QString otherPath = g_sPlayersPath + QStringLiteral("Other.PL2");
    PlayerDatabase::CreateNewDatabase(otherPath);
    g_oDB = TeskUtility::OpenDatabase(otherPath);
    // This row takes key 1. The received map must therefore get key 2, which shows that the
    // sender's key is not carried over.
    g_oDB->Execute(QStringLiteral("INSERT INTO Maps (sName, sGUID) VALUES ('other', 'x')"));
    clsMap received;
    // An empty return means that the whole record was read and nothing was left behind it.
    EXPECT_EQ(received.DeSerialize(record), QString());
    // The only row has the GUID 'x', which does not match, so the map counts as added and not as
    // replaced.
    EXPECT_EQ(received.SaveByGUID(g_oDB), clsMap::Stored::Added);
    clsMap there;
    there.LoadByGUID(g_oDB, map->m_sGUID);
    EXPECT_EQ(there.m_nMapID, 2); // this copy's own key
    EXPECT_EQ(Places(there), places);
    EXPECT_EQ(there.m_nPartyX, 400);
    EXPECT_EQ(there.m_nLenEqualOneDay, 123.25);
}

TEST_F(MapStorage, StoringAReceivedMapTwiceReplacesItsPlacesUnderTheOldKey) {
    auto map = ThreePlaceMap();
    const std::int32_t id = map->Save(g_oDB);
    map->m_sName = QStringLiteral("Westmarch II");
    // Oakford is taken out in memory only. The database still holds three place rows until the
    // first pass of the loop stores the record.
    map->RemoveMapItem(*map->Col().front());
    const QString record = map->Serialize();
    // The second pass shows that storing the same record again changes nothing more.
    for (int i = 0; i < 2; ++i) {
        clsMap received;
        received.DeSerialize(record);
        EXPECT_EQ(received.SaveByGUID(g_oDB), clsMap::Stored::Replaced);
    }
    // One row under the first key: neither pass added a map or renumbered it.
    EXPECT_EQ(Column(QStringLiteral("SELECT nMapID FROM Maps")), QVariantList{id});
    // The old place rows have to go before the new ones are written. If they stayed, the three
    // original rows and two from each pass would make seven.
    EXPECT_EQ(
        Column(QStringLiteral("SELECT sName FROM MapItems WHERE nMapID = ? ORDER BY nMapItemID"),
               {id}),
        (QVariantList{QStringLiteral("Greywall"), QStringLiteral("Harrow")}));
    EXPECT_EQ(Column(QStringLiteral("SELECT sName FROM Maps")),
              QVariantList{QStringLiteral("Westmarch II")});
}

// Versions are not compared: a received map replaces the stored map of its
// GUID even when the stored one was saved more often, so sending a map again
// never piles up copies of it.
TEST_F(MapStorage, AReceivedMapReplacesAStoredMapOfAHigherVersion) {
    auto map = ThreePlaceMap();
    map->m_nVersion = 3;
    map->Save(g_oDB);
    const QVariant id = Column(QStringLiteral("SELECT nMapID FROM Maps")).value(0);
    // The sent copy is now older than the stored one, 2 against 3, and differs in name so that the
    // replacement can be seen.
    map->m_nVersion = 2;
    map->m_sName = QStringLiteral("Old Westmarch");
    for (int send = 0; send < 3; ++send) {
        const auto received = overland::StoreReceivedMap(map->Serialize(), g_oDB);
        EXPECT_EQ(received.stored, clsMap::Stored::Replaced);
        // The result names the map by GUID, and the message below is worded from the same result.
        EXPECT_EQ(received.guid, map->m_sGUID);
        EXPECT_EQ(overland::ReceivedMapMessage(received),
                  QStringLiteral("Update of map Old Westmarch has been received."));
    }
    EXPECT_EQ(Column(QStringLiteral("SELECT nMapID FROM Maps")), QVariantList{id});
    EXPECT_EQ(Column(QStringLiteral("SELECT sName FROM Maps")),
              (QVariantList{QStringLiteral("Old Westmarch")}));
    // The version is written as received: it drops from 3 to 2, and three stores do not raise it.
    EXPECT_EQ(Column(QStringLiteral("SELECT nVersion FROM Maps")), QVariantList{2});
}

TEST_F(MapStorage, AnUnreadableRecordIsNotStored) {
    // The record breaks off inside its second field: a GUID, one separator, then a name with no
    // separator after it. It is reported as not readable, and no half-filled row is left in Maps.
    const auto received =
        overland::StoreReceivedMap(QStringLiteral("<Map:1,2,3><M \u00F9>Broken"), g_oDB);
    EXPECT_FALSE(received.readable);
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM Maps")), QVariantList{0});
}

TEST_F(MapStorage, PictureNamesFromARecordStayInsideTheMapsFolder) {
    auto map = ThreePlaceMap();
    // The map's own picture gets forward slashes before the record is written; the places get
    // backslashes by an edit of the finished text. Both kinds of separator are thus covered, and
    // the replace reaches all three places, since each uses City.BMP.
    map->m_sPicture = QStringLiteral("../../Players/Tester.PL2");
    QString record = map->Serialize();
    record.replace(QStringLiteral("City.BMP"), QStringLiteral("..\\..\\evil.bmp"));
    clsMap received;
    received.DeSerialize(record);
    // A name passes only if something is left of it: an empty result would also be free of
    // slashes, but the picture would be lost.
    const auto bare = [](const QString& name) {
        return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') &&
               !name.contains(QStringLiteral(".."));
    };
    EXPECT_TRUE(bare(received.m_sPicture)) << received.m_sPicture.toStdString();
    for (const auto& p : received.Col())
        EXPECT_TRUE(bare(p->m_sPicture)) << p->m_sPicture.toStdString();
}

TEST_F(MapStorage, TheRecordHoldsEightFieldsThenEachPlaceAndReadsBackTheRest) {
    clsMap map;
    map.m_sGUID = QStringLiteral("<Map:1,2,3>");
    map.m_sName = QStringLiteral("N");
    // The eight fields are GUID, name, two empty texts and four zeros, each followed by the
    // separator, the last one too. The GUID itself begins with "<M", so a reader has to match the
    // whole separator and not just its start.
    EXPECT_EQ(map.Serialize(),
              QStringLiteral("<Map:1,2,3><M \u00F9>N<M \u00F9><M \u00F9><M \u00F9>0<M \u00F9>0<M "
                             "\u00F9>0<M \u00F9>0<M \u00F9>"));
    map.Add(Place(QStringLiteral("P"), 1, 2, 3, 4));
    clsMap read;
    // What follows the last place is handed back unread, so a caller can go on from there.
    EXPECT_EQ(read.DeSerialize(map.Serialize() + QStringLiteral("tail")), QStringLiteral("tail"));
    EXPECT_EQ(read.m_sGUID, map.m_sGUID);
    ASSERT_EQ(read.Col().size(), 1u);
    // Keys belong to the sender's database and are not in the record. A place that was read has -1
    // for its map and 0 for itself until it is stored.
    EXPECT_EQ(read.Col().front()->m_nMapID, -1);
    EXPECT_EQ(read.Col().front()->m_nMapItemID, 0);
}

TEST_F(MapStorage, APartyMoveOnAMapNeverStoredWritesNoRow) {
    clsMap map;
    map.m_nPartyX = 10;
    // With no stored row to update, the call leaves the table empty instead of inserting a map.
    map.SavePartyOnly(g_oDB);
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM Maps")), QVariantList{0});
    map.Save(g_oDB);
    map.m_nPartyX = 77;
    map.m_sName = QStringLiteral("not written");
    map.SavePartyOnly(g_oDB);
    // Position and name are joined into one value: had the name been written as well, the result
    // would be "77not written".
    EXPECT_EQ(Column(QStringLiteral("SELECT nPartyX || COALESCE(sName, '') FROM Maps")),
              QVariantList{QStringLiteral("77")});
}

TEST_F(MapStorage, DeleteTakesTheMapAndEveryPlaceRow) {
    auto map = ThreePlaceMap();
    map->Save(g_oDB);
    clsMap loaded;
    // The delete runs on a second object loaded by key, so it does not depend on the one that did
    // the saving.
    loaded.Load(g_oDB, map->m_nMapID);
    loaded.Delete(g_oDB);
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM Maps")), QVariantList{0});
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM MapItems")), QVariantList{0});
}

TEST_F(MapStorage, RemovingANewPlaceLeavesTheOtherNewPlaces) {
    clsMap map;
    map.Add(Place(QStringLiteral("A"), 0, 0, 10, 10));
    map.Add(Place(QStringLiteral("B"), 0, 0, 10, 10));
    // Neither place has been stored, so no database key tells them apart and the removal has to go
    // by the object itself. The removed place is returned, which keeps it readable after it has
    // left the list.
    const auto removed = map.RemoveMapItem(*map.Col().front());
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->m_sName, QStringLiteral("A"));
    ASSERT_EQ(map.Col().size(), 1u);
    EXPECT_EQ(map.Col().front()->m_sName, QStringLiteral("B"));
}

TEST_F(MapStorage, StoredTextsComeBackAsThePartSays) {
    // Names lose their outer spaces on the way through the database, for the map and for its
    // places, while a place's history keeps them.
    auto map = ThreePlaceMap();
    map->m_sName = QStringLiteral("  Spaced  ");
    map->Col().front()->m_sName = QStringLiteral("  Oak  ");
    map->Col().front()->m_sHistory = QStringLiteral("  kept  ");
    map->Save(g_oDB);
    clsMap loaded;
    loaded.Load(g_oDB, map->m_nMapID);
    EXPECT_EQ(loaded.m_sName, QStringLiteral("Spaced"));
    EXPECT_EQ(loaded.Col().front()->m_sName, QStringLiteral("Oak"));
    EXPECT_EQ(loaded.Col().front()->m_sHistory, QStringLiteral("  kept  "));
}

// A length in days and the exact text expected for it, including any space at the end.
struct ScaleCase {
    double days;
    const char* text;
};

class MapScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(MapScale, WritesTheTravelTime) {
    EXPECT_EQ(clsMap::GetMapScale(GetParam().days), QString::fromLatin1(GetParam().text));
}

// The cases fix these rules. A month is 30 days and a year 360. At most two units are written and
// the rest is dropped: 45 days are 30 + 14 + 1, giving "1 Month 2 Weeks ". Units of zero are
// skipped: 365 gives "1 Year 5 Days ". Hours follow a single day only, so 2.5 gives "2 Days ".
// Zero and negative lengths give an empty text. Days and larger units end in a space, hours and
// minutes do not. A value a hair below a whole unit counts as that unit.
INSTANTIATE_TEST_SUITE_P(
    EveryListedCase, MapScale,
    ::testing::Values(ScaleCase{0, ""}, ScaleCase{-3, ""}, ScaleCase{0.01, "14 Minutes"},
                      ScaleCase{0.05, "1 Hour"}, ScaleCase{0.5, "12 Hours"}, ScaleCase{1, "1 Day "},
                      ScaleCase{1.5, "1 Day 12 Hours"}, ScaleCase{2.5, "2 Days "},
                      ScaleCase{7, "1 Week "}, ScaleCase{8.5, "1 Week 1 Day "},
                      ScaleCase{13.9, "1 Week 6 Days "}, ScaleCase{14, "2 Weeks "},
                      ScaleCase{29.5, "4 Weeks 1 Day "}, ScaleCase{45, "1 Month 2 Weeks "},
                      ScaleCase{59, "1 Month 4 Weeks "}, ScaleCase{100, "3 Months 1 Week "},
                      ScaleCase{359, "11 Months 4 Weeks "}, ScaleCase{360, "1 Year "},
                      ScaleCase{365, "1 Year 5 Days "}, ScaleCase{719, "1 Year 11 Months "},
                      ScaleCase{720, "2 Years "}, ScaleCase{1000, "2 Years 9 Months "},
                      ScaleCase{1100, "3 Years 2 Weeks "},
                      // A calibration of 2 days read back through floating point.
                      ScaleCase{1.9999999999999996, "2 Days "},
                      ScaleCase{1.0 + 5.0 / 24.0, "1 Day 5 Hours"},
                      ScaleCase{1.0 + 23.0 / 24.0 - 1e-15, "1 Day 23 Hours"},
                      ScaleCase{6.9999999999999991, "1 Week "}));

// An absurd calibration gives a count far beyond any integer: it is held at
// the largest instead of overflowing.
TEST(MapScaleLimits, AnAbsurdDayCountIsHeldAtTheLargestCount) {
    // 1e300 days divided by 360 is far above the largest 64-bit integer, about 9.22e18, so the
    // count stops at 9e18. Only the start is compared; what follows the years is left open.
    EXPECT_TRUE(clsMap::GetMapScale(1e300).startsWith(QStringLiteral("9000000000000000000 Years ")))
        << clsMap::GetMapScale(1e300).toStdString();
}

} // namespace
