#pragma once
// Three copies of the program, each in its own process, on 127.0.0.1: the host
// (Ann with Bob) is the DM, Zed (Zork) and Eve (Elf) join as players 2 and 3.
// What the copies' combat maps hold is read through the test peer's dumps.
#include "combatmap/clscm_item.h"
#include "combatmap/clscm_map.h"
#include "network/messagecodes.h"
#include "tests/network/peerprocess.h"

#include <QMap>

#include <gtest/gtest.h>
#include <memory>

namespace veldtest {

inline QString TokenRecord(const QString& guid, int x, int y, int status = 0) {
    clsCM_Item token;
    token.SetGUID(guid);
    token.SetX(x);
    token.SetY(y);
    token.SetWidth(30);
    token.SetHeight(30);
    token.SetStatus(status);
    return token.Serialize();
}

inline QString MapRecord(const QString& name) {
    clsCM_Map map;
    map.SetMapSize(831, 665);
    map.SetMapName(name);
    return map.Serialize();
}

class CombatMapCopies : public ::testing::Test {
protected:
    void SetUp() override {
        host = veldtest::HostingPeer({"login", "Ann", "Bob"}, true, port);
        ASSERT_FALSE(port.isEmpty());
        b = join({"login", "Zed", "Zork"}, "2");
        c = join({"login", "Eve", "Elf"}, "3");
        for (PeerProcess* p : all())
            p->DumpUntil([](const auto& dump) {
                return Select(dump, "char").size() == 3 &&
                       Select(dump, "dm").value(0).value(0) == "1";
            });
        const auto dump = host->Dump();
        for (const QStringList& ch : Select(dump, "char"))
            guids[ch.value(2)] = ch.value(1);
    }

    std::unique_ptr<PeerProcess> join(const QStringList& login, const QString& number) {
        return veldtest::JoiningPeer(login, port, number);
    }
    QList<PeerProcess*> all() { return {host.get(), b.get(), c.get()}; }

    // The open combat maps of a copy: guid -> {shown, name}.
    static QMap<QString, QStringList> Maps(const QList<QStringList>& dump) {
        QMap<QString, QStringList> out;
        for (const QStringList& m : Select(dump, "cmap"))
            out[m.value(0)] = m.mid(1);
        return out;
    }
    // "token x y status" of every token of that map.
    static QStringList Tokens(const QList<QStringList>& dump, const QString& map) {
        QStringList out;
        for (const QStringList& t : Select(dump, "cmtoken"))
            if (t.value(0) == map)
                out << t.mid(1).join(u' ');
        return out;
    }
    // Every message of that code that a copy received from another.
    static int Received(PeerProcess& p, const QString& sender, const QString& code,
                        const QString& map) {
        return p.CountLines({"msg", sender, code, map});
    }
    // Waits until every other copy has handled all that `from` sent before.
    void Settle(PeerProcess& from, const QString& number, const QString& marker) {
        veldtest::Settle(from, number, marker, all());
    }

    // The rule tables that rolls and attacks read, as a user's program folder
    // has them, and the character sheet set up as a connection start does.
    static void LoadRules(PeerProcess& p) {
        const int from = static_cast<int>(p.Lines().size());
        p.Send({"appdata", VELD_SOURCE_APPDATA});
        ASSERT_FALSE(p.WaitForLine(QStringList{"copied"}, from).isEmpty());
        p.Send({"charsheet"});
        ASSERT_FALSE(p.WaitForLine(QStringList{"sheet"}, from).isEmpty());
    }

    // A combat map command on the copy ("cm ..."); answers whether it was done.
    static bool Cm(PeerProcess& p, const QStringList& args) {
        const int from = static_cast<int>(p.Lines().size());
        p.Send(QStringList{"cm"} + args);
        bool done = false;
        p.WaitUntil([&] {
            for (int i = from; i < p.Lines().size(); ++i) {
                if (p.Lines()[i].value(0) == "cm-done")
                    return done = true;
                if (p.Lines()[i].value(0) == "cm-error")
                    return true;
            }
            return false;
        });
        return done;
    }
    // The "cm dump" lines of the copy that start with the verb, without it.
    static QList<QStringList> CmDump(PeerProcess& p, const QString& verb) {
        const int from = static_cast<int>(p.Lines().size());
        p.Send({"cm", "dump"});
        p.WaitForLine(QStringList{"cm-end"}, from);
        QList<QStringList> out;
        for (int i = from; i < p.Lines().size() && p.Lines()[i].value(0) != "cm-end"; ++i)
            if (p.Lines()[i].value(0) == verb)
                out << p.Lines()[i].mid(1);
        return out;
    }
    // The fogged blocks of that map on the copy; -1 without the map.
    static int Fogged(PeerProcess& p, const QString& map) {
        for (const QStringList& line : CmDump(p, "cmfog"))
            if (line.value(0) == map)
                return line.value(1).toInt();
        return -1;
    }
    // Name, background, grid bounds and fog text of that map on the copy.
    static QStringList Grid(PeerProcess& p, const QString& map) {
        for (const QStringList& line : CmDump(p, "cmgrid"))
            if (line.value(0) == map)
                return line.mid(1);
        return {};
    }
    // Every copy holds the map with these tokens ("guid x y status", any order).
    void ExpectTokensEverywhere(const QString& map, QStringList expected) {
        expected.sort();
        for (PeerProcess* p : all()) {
            QStringList tokens;
            p->DumpUntil([&](const auto& d) {
                tokens = Tokens(d, map);
                tokens.sort();
                return tokens == expected;
            });
            EXPECT_EQ(tokens, expected);
        }
    }

    QString port;
    std::unique_ptr<PeerProcess> host, b, c;
    QMap<QString, QString> guids; // character name -> GUID
};

} // namespace veldtest
