/*
 * Gives map tests a folder, a database and ready-made maps to work on. SetUp builds on the player
 * database folder and adds the pictures that the sample maps name. Place and ThreePlaceMap build
 * objects in memory only, and the caller owns them and decides whether to save them to g_oDB.
 * Places turns a map's places into text, so that two maps can be compared with one check.
 */
#pragma once
// A program folder with a new player database as g_oDB and the shipped map
// pictures copied into its Graphics/Maps folder.

#include "overland/clsmap.h"
#include "tests/core/playerdbfolder.h"

#include <QFile>

class MapFolder : public PlayerDbFolder {
protected:
    void SetUp() override {
        PlayerDbFolder::SetUp();
        // The folder must exist before the loop, because QFile::copy does not create it.
        QDir().mkpath(g_sMapsPath);
        for (const char* name : {"PartyX.BMP", "City.BMP", "Overland_Sample.bmp"})
            QFile::copy(QStringLiteral(VELD_SOURCE_APPDATA) + QStringLiteral("Graphics/Maps/") +
                            QString::fromLatin1(name),
                        g_sMapsPath + QString::fromLatin1(name));
    }

    // The texts are built from the name but differ from each other, so a mix-up of two fields or
    // two places shows in a comparison.
    static std::unique_ptr<clsMapItem> Place(const QString& name, int x, int y, int w, int h) {
        auto item = std::make_unique<clsMapItem>();
        item->m_sName = name;
        item->m_sDescription = name + QStringLiteral(" description");
        item->m_sHistory = name + QStringLiteral(" history");
        item->m_sPicture = QStringLiteral("City.BMP");
        item->m_nX = x;
        item->m_nY = y;
        item->m_nWidth = w;
        item->m_nHeight = h;
        return item;
    }
    // A map of three places, not stored.
    static std::unique_ptr<clsMap> ThreePlaceMap() {
        auto map = std::make_unique<clsMap>();
        map->m_sName = QStringLiteral("Westmarch");
        map->m_sDescription = QStringLiteral("The western reaches");
        map->m_sPicture = QStringLiteral("Overland_Sample.bmp");
        map->m_nPartyX = 400;
        map->m_nPartyY = 500;
        map->m_nLenEqualOneDay = 123.25;
        map->Add(Place(QStringLiteral("Oakford"), 100, 200, 300, 240));
        map->Add(Place(QStringLiteral("Greywall"), 2000, 1500, 400, 400));
        map->Add(Place(QStringLiteral("Harrow"), 5000, 3000, 150, 150));
        return map;
    }
    // name, description, history, picture, rectangle of every place, in order.
    static QStringList Places(const clsMap& map) {
        // Keys are left out on purpose: maps from different databases compare equal when their
        // places do.
        QStringList out;
        for (const auto& p : map.Col())
            out << QStringLiteral("%1|%2|%3|%4|%5,%6,%7,%8")
                       .arg(p->m_sName, p->m_sDescription, p->m_sHistory, p->m_sPicture)
                       .arg(p->m_nX)
                       .arg(p->m_nY)
                       .arg(p->m_nWidth)
                       .arg(p->m_nHeight);
        return out;
    }
};
