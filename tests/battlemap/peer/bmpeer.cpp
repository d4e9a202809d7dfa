/*
 * Carries out one battle-map command in the test peer and answers with event lines. The first
 * argument picks the branch, and the window is looked up again on each call because it may have
 * opened or closed since the last one. Four verbs answer with a single line, while anything else
 * falls through to the dump.
 */
#include "tests/battlemap/peer/bmpeer.h"

#include "battlemap/ui/frmbattlemap.h"
#include "characters/clscharacter.h"
#include "core/globals.h"
#include "core/registry.h"
#include "platform/windowregistry.h"

#include <QDir>
#include <QFile>

namespace veldtest {

QList<QStringList> BattleMapCommand(const QStringList& args) {
    const QString verb = args.value(0);
    auto* map =
        qobject_cast<frmBattleMap*>(veld::WindowRegistry::Instance().Find(veld::kFrmBattleMap));
    if (verb == QStringLiteral("setup")) {
        QDir().mkpath(g_sMapsPath);
        // QFile::copy does not overwrite, so a second setup leaves the pictures already there.
        QFile::copy(QStringLiteral(VELD_BM_PEER_APPDATA "Graphics/Maps/Map_Blank.bmp"),
                    g_sMapsPath + QStringLiteral("Map_Blank.bmp"));
        QFile::copy(QStringLiteral(VELD_BM_PEER_APPDATA "Graphics/BM_Token_Normal.bmp"),
                    g_sGraphicsPath + QStringLiteral("BM_Token_Normal.bmp"));
        return {{"bm", "ready"}};
    }
    if (verb == QStringLiteral("drop")) {
        if (map)
            map->picMap_DragDrop(args.value(1), args.value(2).toDouble(), args.value(3).toDouble(),
                                 0, 0);
        // The answer comes even if there is no map or the drop was refused, so the effect has to
        // be read from a later dump.
        return {{"bm", "dropped"}};
    }
    if (verb == QStringLiteral("drawings"))
        return {{"bm", "drawings", QString::number(map ? map->m_oBMShapes.Col().size() : -1)}};
    if (verb == QStringLiteral("close")) {
        if (map)
            map->close();
        return {{"bm", "close-asked"}};
    }
    QList<QStringList> out;
    if (!map) {
        out << QStringList{"bm", "none"};
    } else {
        // The two names differ after a background was not found: the first is the name asked for,
        // the second is empty.
        out << QStringList{"bm", "open", map->sMapName(), map->m_sLastMapLoaded,
                           map->isVisible() ? "1" : "0"};
        for (const QString& key : map->TokensInUse())
            if (const auto c = GlobalFunctions::GetCharacter(key))
                out << QStringList{"token",
                                   key,
                                   QString::number(c->nX),
                                   QString::number(c->nY),
                                   c->sState,
                                   map->TokenLabelOnMap(key) ? "1" : "0",
                                   map->m_oTokens[map->m_oTokens.IndexOf(key)].label};
    }
    // This line also follows "none", so a reader waiting for the end of the dump gets it either
    // way.
    out << QStringList{"bm", "end"};
    return out;
}

} // namespace veldtest
